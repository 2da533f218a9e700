// Canvas scaling and anchored layout: a landscape phone layout keeps its corners, edges and centre as
// the screen changes size and shape.
#include "ui_test_scene.h"

#include <cmath>

namespace hh::test {
namespace {

// Places rectangles on a canvas and checks where they come out on the screen, in pixels, for
// several screen sizes and scaling modes. Canvas units are laid out with y up from the bottom,
// while screen rectangles count y down from the top, so the expected values flip the vertical
// offsets. Each expected rectangle follows from an anchor, a pivot, an offset and a size
// multiplied by the canvas scale. The rectangles are read straight after a change, without running
// a frame.
constexpr float kTol = 0.01f;

// Compares position and size one by one. The label is printed with a failure, since the failing
// line would otherwise be the same one in here for every caller.
void expectRect(const UiRect& r, float x, float y, float w, float h, const std::string& what) {
    EXPECT_NEAR(r.x, x, kTol) << what;
    EXPECT_NEAR(r.y, y, kTol) << what;
    EXPECT_NEAR(r.width, w, kTol) << what;
    EXPECT_NEAR(r.height, h, kTol) << what;
}

class LayoutTest : public UiTest {};

TEST_F(LayoutTest, HeadlessScreenIsTwoThirdsOfTheReferenceLayout) {
    Canvas& c = canvas("Canvas");
    EXPECT_EQ(ui.screenSize(), (Vec2{1280.0f, 720.0f}));
    EXPECT_NEAR(c.scale(), 2.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(c.size().x, 1920.0f, 0.01f);
    EXPECT_NEAR(c.size().y, 1080.0f, 0.01f);
    // A 200 x 100 button 20 units in from the bottom-right corner.
    RectTransform& b = rect("Pause", c, Vec2{1.0f, 0.0f}, Vec2{1.0f, 0.0f}, Vec2{-20.0f, 20.0f}, Vec2{200.0f, 100.0f});
    // The left edge is 20 + 200 = 220 units from the right and the top edge 20 + 100 = 120 units
    // from the bottom. At a scale of 2/3 that puts the corner near (1133.3, 640).
    expectRect(b.screenRect(), 1280.0f - 220.0f * 2.0f / 3.0f, 720.0f - 120.0f * 2.0f / 3.0f, 400.0f / 3.0f,
               200.0f / 3.0f, "bottom-right button");
}

struct ScreenCase {
    int width, height;
    float scale; // pixels per canvas unit with the width and height matched half and half
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of ScreenCase.
// Failures then name the screen, such as 2400x1080, and not its raw bytes.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

// Adds a test parameter to the existing fixture, which lets the TEST_P below use the same helpers
// as the plain tests.
class LayoutOnScreens : public LayoutTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(LayoutOnScreens, CornersEdgesAndCentreStayInPlace) {
    const ScreenCase sc = GetParam();
    // The size is set before the canvas is made, so everything below is laid out for the screen
    // under test.
    ui.setScreenSize(sc.width, sc.height);
    const float W = static_cast<float>(sc.width), H = static_cast<float>(sc.height), s = sc.scale;
    Canvas& c = canvas("Hud");
    ASSERT_NEAR(c.scale(), s, 1e-4f);

    RectTransform& topLeft =
        rect("Cash", c, Vec2{0.0f, 1.0f}, Vec2{0.0f, 1.0f}, Vec2{20.0f, -20.0f}, Vec2{300.0f, 80.0f});
    RectTransform& bottomRight =
        rect("Brake", c, Vec2{1.0f, 0.0f}, Vec2{1.0f, 0.0f}, Vec2{-30.0f, 40.0f}, Vec2{150.0f, 150.0f});
    RectTransform& centre = rect("Dialogue", c, Vec2{0.5f}, Vec2{0.5f}, Vec2{0.0f}, Vec2{800.0f, 500.0f});
    RectTransform& topBar = rect("TopBar", c, Vec2{0.0f, 1.0f}, Vec2{0.5f, 1.0f}, Vec2{0.0f}, Vec2{0.0f, 60.0f});
    // Spreading the anchors over the full width turns the x size into a difference from the
    // parent: -40 means 40 units narrower. With the pivot in the middle, that leaves 20 on each
    // side.
    topBar.anchorMax = Vec2{1.0f, 1.0f};
    topBar.sizeDelta = Vec2{-40.0f, 60.0f};

    // Offsets are measured from the anchored corner. The brake button ends 30 units from the right
    // and is 150 wide, so its left edge is 180 units in; 40 + 150 gives 190 from the bottom.
    expectRect(topLeft.screenRect(), 20 * s, 20 * s, 300 * s, 80 * s, "top-left");
    expectRect(bottomRight.screenRect(), W - 180 * s, H - 190 * s, 150 * s, 150 * s, "bottom-right");
    expectRect(centre.screenRect(), W / 2 - 400 * s, H / 2 - 250 * s, 800 * s, 500 * s, "centre");
    expectRect(topBar.screenRect(), 20 * s, 0.0f, W - 40 * s, 60 * s, "top edge bar");
}

// A half and half match gives the square root of the two ratios to 1920 x 1080 multiplied. The
// wide phone has 1.25 and 1, so about 1.118; the tablet has 1.067 and 1.422, so about 1.232.
INSTANTIATE_TEST_SUITE_P(Screens, LayoutOnScreens,
                         ::testing::Values(ScreenCase{1920, 1080, 1.0f}, ScreenCase{1280, 720, 2.0f / 3.0f},
                                           ScreenCase{3840, 2160, 2.0f},
                                           // A wide phone: 25 % wider than the reference, same height.
                                           ScreenCase{2400, 1080, std::sqrt(1.25f)},
                                           // A tablet: narrower, taller.
                                           ScreenCase{2048, 1536, std::sqrt(2048.0f / 1920.0f * 1536.0f / 1080.0f)}));

TEST_F(LayoutTest, MatchingWidthOrHeightPicksWhichSideKeepsItsUnits) {
    ui.setScreenSize(2400, 1080);
    Canvas& c = canvas("Canvas");
    // At 0 the width keeps its 1920 units, at 1 the height keeps its 1080 and the width becomes
    // 2400. A constant pixel size ignores the reference: 2400 / 2 = 1200.
    c.matchWidthOrHeight = 0.0f;
    EXPECT_NEAR(c.size().x, 1920.0f, 0.01f);
    c.matchWidthOrHeight = 1.0f;
    EXPECT_NEAR(c.size().y, 1080.0f, 0.01f);
    EXPECT_NEAR(c.size().x, 2400.0f, 0.01f);
    c.scaleMode = Canvas::ScaleMode::ConstantPixelSize;
    c.scaleFactor = 2.0f;
    EXPECT_NEAR(c.size().x, 1200.0f, 0.01f);
}

TEST_F(LayoutTest, ChildrenLayOutInsideTheirParentAndObjectsWithoutRectsPassThrough) {
    ui.setScreenSize(1920, 1080);
    Canvas& c = canvas("Canvas");
    RectTransform& panel = rect("Panel", c, Vec2{0.0f}, Vec2{0.5f}, Vec2{0.0f}, Vec2{0.0f});
    panel.stretch(100.0f);
    // A plain object (no rect) between the panel and its child takes the panel's rectangle.
    SceneObject& group = scene().createObject("Group", &panel.sceneObject());
    auto& close = group.addComponent<Image>();
    RectTransform& closeRt = scene().createObject("Close", &group).addComponent<RectTransform>();
    closeRt.place(Vec2{1.0f}, Vec2{1.0f}, Vec2{-10.0f}, Vec2{50.0f});

    expectRect(panel.screenRect(), 100, 100, 1720, 880, "stretched panel");
    // The list holds one entry, the image on the plain object. The panel and the close button have
    // a rectangle but nothing to draw.
    const auto all = ui.widgets();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].widget, &close);
    expectRect(all[0].rect, 100, 100, 1720, 880, "object without a rect");
    // The panel's right edge is at 1820. An offset of 10 and a width of 50 put the button's left
    // edge at 1760, and its top at 110.
    expectRect(closeRt.screenRect(), 1920 - 100 - 60, 100 + 10, 50, 50, "close button in the panel's corner");
}

TEST_F(LayoutTest, TransformScaleAndPositionMoveAWidgetAndItsChildrenAboutThePivot) {
    ui.setScreenSize(1920, 1080);
    Canvas& c = canvas("Canvas");
    RectTransform& b = rect("Level", c, Vec2{0.5f}, Vec2{0.5f}, Vec2{0.0f}, Vec2{200.0f, 100.0f});
    RectTransform& tick = rect("Tick", b, Vec2{1.0f}, Vec2{1.0f}, Vec2{0.0f}, Vec2{40.0f, 40.0f});
    b.transform().setLocalScale(Vec3{0.5f, 0.5f, 1.0f});
    // Half size about the centre; the tick keeps its corner and halves too.
    expectRect(b.screenRect(), 960 - 50, 540 - 25, 100, 50, "pulsed button");
    // The tick hangs on the button's top-right corner, which has moved to 960 + 50 and 540 - 25.
    // Its 40 units shrink to 20, as the parent's scale applies to it too.
    expectRect(tick.screenRect(), 960 + 50 - 20, 540 - 25, 20, 20, "tick on the pulsed button");
    // A move tween on the transform shifts the widget in canvas units (y up).
    b.transform().setLocalPosition(Vec3{30.0f, 40.0f, 0.0f});
    // Up by 40 in canvas units is 40 less in screen y. The scale is still a half, but it does not
    // shorten the widget's own shift.
    expectRect(b.screenRect(), 960 - 50 + 30, 540 - 25 - 40, 100, 50, "moved button");
}

TEST_F(LayoutTest, APivotCanBePutOverAnotherWidget) {
    Canvas& c = canvas("Canvas");
    RectTransform& target = rect("Play", c, Vec2{1.0f, 0.0f}, Vec2{0.5f}, Vec2{-200.0f, 100.0f}, Vec2{200.0f, 100.0f});
    RectTransform& holder = rect("Holder", c, Vec2{0.0f}, Vec2{0.0f}, Vec2{300.0f, 300.0f}, Vec2{10.0f});
    // An offset holder at double scale makes this a real test: setCanvasPivot has to undo both to
    // land on the target.
    holder.transform().setLocalScale(Vec3{2.0f, 2.0f, 1.0f});
    RectTransform& hand = rect("Hand", holder, Vec2{0.5f}, Vec2{0.5f}, Vec2{0.0f}, Vec2{64.0f});
    hand.setCanvasPivot(target.canvasPivot());
    // Both widgets have their pivot in the middle, so equal pivots show up as equal centres
    // although the sizes differ.
    const UiRect t = target.screenRect();
    EXPECT_NEAR(hand.screenRect().center().x, t.center().x, kTol);
    EXPECT_NEAR(hand.screenRect().center().y, t.center().y, kTol);
}

TEST_F(LayoutTest, FilledImagesDrawOnlyTheirFilledPart) {
    const UiRect full{100, 200, 400, 40};
    struct Case {
        Image::FillMethod method;
        int origin;
        UiRect expected;
    };
    // A quarter of 400 x 40 is 100 wide or 10 high. Filling from the end starts at 100 + 300 =
    // 400, and the vertical start is the bottom, so y is 200 + 30 = 230.
    const Case cases[] = {
        {Image::FillMethod::Horizontal, Image::kFillFromStart, {100, 200, 100, 40}},
        {Image::FillMethod::Horizontal, Image::kFillFromEnd, {400, 200, 100, 40}},
        {Image::FillMethod::Vertical, Image::kFillFromStart, {100, 230, 400, 10}},
        {Image::FillMethod::Vertical, Image::kFillFromEnd, {100, 200, 400, 10}},
    };
    Canvas& c = canvas("Canvas");
    Image& bar =
        rect("ParkingBarFill", c, Vec2{0.5f}, Vec2{0.5f}, Vec2{0.0f}, Vec2{10.0f}).sceneObject().addComponent<Image>();
    bar.type = Image::Type::Filled;
    bar.fillAmount = 0.25f;
    for (const Case& k : cases) {
        bar.fillMethod = k.method;
        bar.fillOrigin = k.origin;
        // The rectangle to fill is passed in, so the bar's own 10 x 10 size plays no part.
        expectRect(bar.filledRect(full), k.expected.x, k.expected.y, k.expected.width, k.expected.height, "fill");
    }
    // An amount above 1 is treated as 1 and does not stretch the bar past its rectangle.
    bar.fillAmount = 3.0f;
    expectRect(bar.filledRect(full), 100, 200, 400, 40, "over-full is full");
    bar.type = Image::Type::Simple;
    bar.fillAmount = 0.0f;
    expectRect(bar.filledRect(full), 100, 200, 400, 40, "simple images ignore the fill");
}

} // namespace
} // namespace hh::test
