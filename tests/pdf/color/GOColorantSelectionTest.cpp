#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pdf/color/GOColorantSelection.h"

namespace {

GSet<GBuffer> Names(std::initializer_list<const char*> names) {
    GSet<GBuffer> set;
    for (const char* name : names) set.Insert(GBuffer(name));
    return set;
}

// The selected ones of the probe names, in probe order.
std::string Selected(const GOColorantSelection& selection) {
    std::string out;
    for (const char* name : {"Cyan", "Magenta", "Yellow", "Black", "Spot", "cyan"}) {
        if (selection.IsSelected(GBuffer(name))) out += std::string(out.empty() ? "" : " ") + name;
    }
    return out;
}

TEST(GOColorantSelectionTest, StackOperationsOnEveryStack) {
    using S = GOColorantSelection;
    GOColorantSelection other;
    other.PushSelection(Names({"Yellow"}));
    GOColorantSelection defaultAll;
    defaultAll.PushSelectionAll();
    struct Row {
        const char* what;
        std::function<void(S&)> steps;
        const char* selected;
    };
    const Row rows[] = {
        {"new", [](S&) {}, ""},
        {"all", [](S& s) { s.PushSelectionAll(); }, "Cyan Magenta Yellow Black Spot cyan"},
        {"none", [](S& s) { s.PushSelectionNone(); }, ""},
        {"a set, by bytes", [](S& s) { s.PushSelection(Names({"Cyan"})); }, "Cyan"},
        {"invert", [](S& s) { s.PushSelection(Names({"Cyan"})), s.InvertSelection(); },
         "Magenta Yellow Black Spot cyan"},
        {"or of two sets",
         [](S& s) { s.PushSelection(Names({"Cyan"})), s.PushSelection(Names({"Magenta"})), s.OrSelection(); },
         "Cyan Magenta"},
        {"and of two sets",
         [](S& s) {
             s.PushSelection(Names({"Cyan", "Black"})), s.PushSelection(Names({"Black", "Spot"})),
                 s.AndSelection();
         },
         "Black"},
        {"xor of two sets",
         [](S& s) {
             s.PushSelection(Names({"Cyan", "Black"})), s.PushSelection(Names({"Black", "Spot"})),
                 s.XorSelection();
         },
         "Cyan Spot"},
        {"pop back to empty", [](S& s) { s.PushSelectionAll(), s.PopSelection(); }, ""},
        {"pop back to a set",
         [](S& s) { s.PushSelection(Names({"Cyan"})), s.PushSelectionAll(), s.PopSelection(); }, "Cyan"},
        {"dup then and", [](S& s) { s.PushSelection(Names({"Spot"})), s.DupSelection(), s.AndSelection(); },
         "Spot"},
        {"roll brings the second level up",
         [](S& s) {
             s.PushSelection(Names({"Cyan"})), s.PushSelection(Names({"Magenta"})),
                 s.PushSelection(Names({"Yellow"}));
             s.RollSelection(3, 1);
         },
         "Magenta"},
        {"roll by n is no change",
         [](S& s) {
             s.PushSelection(Names({"Cyan"})), s.PushSelection(Names({"Magenta"}));
             s.RollSelection(2, 2);
         },
         "Magenta"},
        {"another selection", [&](S& s) { s.PushSelection(Names({"Cyan"})), s.PushSelection(other); },
         "Yellow"},
        {"another whose default is on",
         [&](S& s) { s.PushSelection(Names({"Cyan"})), s.PushSelection(defaultAll); },
         "Cyan Magenta Yellow Black Spot cyan"},
        {"itself", [](S& s) { s.PushSelection(Names({"Cyan"})), s.PushSelection(s), s.AndSelection(); },
         "Cyan"},
        {"clear", [](S& s) { s.PushSelectionAll(), s.ClearSelectionStack(); }, ""},
    };
    for (const Row& row : rows) {
        GOColorantSelection selection;
        row.steps(selection);
        EXPECT_EQ(Selected(selection), row.selected) << row.what;
    }
}

// A name entered late starts with a copy of the default stack, so it
// combines as the default stack does.
TEST(GOColorantSelectionTest, LateEntriesFollowTheDefaultStack) {
    GOColorantSelection selection;
    selection.PushSelectionAll();
    selection.PushSelection(Names({"Spot"}));
    // Spot: 1 over 1; every other colorant: 0 over 1.
    selection.PopSelection();
    EXPECT_EQ(Selected(selection), "Cyan Magenta Yellow Black Spot cyan");
    selection.PushSelection(Names({"Cyan"}));
    selection.AndSelection();
    EXPECT_EQ(Selected(selection), "Cyan");
}

TEST(GOColorantSelectionTest, CopiesAndTheCurrentSelection) {
    GOColorantSelection deep;
    deep.PushSelection(Names({"Cyan", "Magenta"}));
    deep.PushSelection(Names({"Magenta", "Spot"}));
    deep.PushSelection(Names({"Spot"}));
    deep.InvertSelection();
    GOColorantSelection current;
    current.PushSelectionAll();
    deep.GetCurrentSelection(current);
    EXPECT_EQ(Selected(current), Selected(deep));
    current.PopSelection();
    EXPECT_EQ(Selected(current), "");
    deep.GetCurrentSelection(deep);
    EXPECT_EQ(Selected(deep), "Cyan Magenta Yellow Black cyan");

    GOColorantSelection copy(deep);
    EXPECT_EQ(Selected(copy), Selected(deep));
    GOColorantSelection assigned;
    assigned.PushSelection(Names({"Yellow"}));
    assigned = deep;
    EXPECT_EQ(Selected(assigned), Selected(deep));
    GOColorantSelection& self = assigned;
    assigned = self;
    EXPECT_EQ(Selected(assigned), Selected(deep));
}

}  // namespace
