/*
 * Turns a key press into a step of one page and offers the focus along the list, wrapping round,
 * until a page takes it.
 */
#include "platform/ui/focus_pager.h"

#include "platform/core/engine.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_system.h"

#include <algorithm>

namespace hh {

void FocusPager::update() {
    const Input& in = engine().input();
    const auto any = [&](const std::vector<std::string>& keys) {
        return std::any_of(keys.begin(), keys.end(), [&](const std::string& k) { return in.keyPressed(k); });
    };
    const int step = any(nextKeys) ? 1 : any(previousKeys) ? -1 : 0;
    UiSystem* ui = engine().findSystem<UiSystem>();
    if (step == 0 || !ui || pages.empty()) return;
    const int n = static_cast<int>(pages.size());
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (pages[static_cast<size_t>(i)].get() == ui->focused()) at = i;
    // With no page focused, starting just outside the list makes the first try page 0 or page n -
    // 1.
    if (at < 0) at = step > 0 ? -1 : n;
    for (int k = 1; k <= n; ++k) {
        // Adding n lifts a negative remainder: -1 with n = 3 becomes 2.
        const int i = ((at + step * k) % n + n) % n;
        Selectable* s = pages[static_cast<size_t>(i)].get();
        if (s && ui->setFocus(*s)) return;
    }
}

} // namespace hh
