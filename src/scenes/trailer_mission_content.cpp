/*
 * Turns the JSON setups of the trailer and transporter missions into structs and rejects bad ones.
 * Each reader first turns away unknown keys, then overwrites the struct's defaults with the
 * optional fields that are present. The check functions test the level's mode, then run the same
 * readers and drop the result, so checking and reading share one set of rules.
 */
#include "scenes/trailer_missions.h"

namespace hh {

namespace {
float f(double v) { return static_cast<float>(v); }

Vec3 colour(const JsonField& j) { return j.vec3(PointForm::XYZ, Vec3(0.0f), Vec3(1.0f)); }

// Catches misspelt keys, which the optional fields would otherwise hide: "colour" written for
// "color" would just leave the default paint.
void onlyKeys(const JsonField& setup, std::initializer_list<const char*> keys) {
    for (const auto& [key, value] : setup.json().items()) {
        (void)value;
        bool known = false;
        for (const char* k : keys) known = known || key == k;
        if (!known) setup.field(key).fail("is not a field of this mission's setup");
    }
}
} // namespace

TrailerSetup readTrailerSetup(const JsonField& setup) {
    onlyKeys(setup, {"coupling", "trailer", "color"});
    TrailerSetup t;
    const std::string coupling = setup.string("coupling");
    if (coupling != "auto" && coupling != "reverse") setup.field("coupling").fail("should be \"auto\" or \"reverse\"");
    t.autoAttach = coupling == "auto";
    // buildTrailerMission uses this pose only when autoAttach is false. With "auto" it may be left
    // out, but a pose that is given still goes through the range limits.
    if (auto pose = setup.optionalField("trailer")) {
        t.trailer.position = pose->vec3("position", PointForm::XZOrXYZ, Vec3(-2000.0f, -50.0f, -2000.0f), Vec3(2000.0f, 200.0f, 2000.0f));
        t.trailer.yaw = f(pose->numberOr("yaw", 0.0, -360.0, 360.0));
    } else if (!t.autoAttach) {
        setup.fail("a trailer backed up to needs its \"trailer\" pose");
    }
    if (auto c = setup.optionalField("color")) t.color = colour(*c);
    return t;
}

TransporterSetup readTransporterSetup(const JsonField& setup) {
    onlyKeys(setup, {"carColors"});
    TransporterSetup t;
    if (auto colors = setup.optionalField("carColors")) {
        const auto items = colors->items();
        // The loop below reads items 0 to 2, so the count has to be settled first.
        if (items.size() != 3) colors->fail("should list three colours, one per car");
        for (size_t i = 0; i < 3; ++i) t.carColors[i] = colour(items[i]);
    }
    return t;
}

void checkTrailerSetup(const LevelEntry& level, const JsonField& setup) {
    if (level.mode != ModeType::Career) setup.fail("a trailer delivery is a Career level");
    (void)readTrailerSetup(setup);
}

void checkTransporterSetup(const LevelEntry& level, const JsonField& setup) {
    if (level.mode != ModeType::Career) setup.fail("a car transporter level is a Career level");
    (void)readTransporterSetup(setup);
}

} // namespace hh
