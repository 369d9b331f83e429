/*
 * Checks which controls on_active_page reports as shown for a chosen tab of PageControl1 and page
 * of PageControl2. The first test tries every pair and counts how often each control is shown,
 * which tells where it is placed; the second pins single controls to named pairs. Both page
 * controls must be set before the question is asked, because the answer depends on the two
 * together.
 */
#include "core/form_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/forms.h"

namespace mirtak {
namespace {

// Every control of the main window is on exactly one tab and page, or outside the tabs and then
// shown on all of them; a new control the table does not place shows up here.
TEST(FormPages, EveryControlIsShownOnOneTabAndPageOrOnAll) {
    MainForm f;
    const int tabs = static_cast<int>(f.PageControl1.pages().size());
    const int pages = static_cast<int>(f.PageControl2.pages().size());
    // These names must be shown for every pair, so a control that moves onto a tab has to leave
    // this list.
    const std::vector<std::string> outside = {"PageControl1", "StatusBar1", "b_stop2",
                                              "OpenFile",     "Timer1",     "Timer4"};
    for (const Control* c : f.controls()) {
        int shown = 0;
        for (int tab = 0; tab < tabs; ++tab) {
            for (int page = 0; page < pages; ++page) {
                f.PageControl1.set_active_page(tab);
                f.PageControl2.set_active_page(page);
                shown += on_active_page(*c) ? 1 : 0;
            }
        }
        const bool is_outside =
            std::find(outside.begin(), outside.end(), c->name()) != outside.end();
        // The count gives the place away: a control on an inner page is shown for one pair, one
        // lying directly on a tab for each inner page. With two pages that is 1 against 2.
        const bool on_file_page = shown == 1;
        const bool on_tab = shown == pages;
        EXPECT_TRUE(is_outside ? shown == tabs * pages : on_file_page || on_tab) << c->name();
    }
}

TEST(FormPages, ControlsFollowTheirTabAndPage) {
    struct Case {
        int tab;
        int page;
        std::string control;
        bool shown;
    };
    const Case cases[] = {
        {PAGE_MANUAL, PAGE_DXF, "B_right", true},
        {PAGE_PROGRAM, PAGE_DXF, "B_right", false},
        {PAGE_PROGRAM, PAGE_DXF, "B_risov", true},
        {PAGE_MANUAL, PAGE_DXF, "B_risov", false},
        {PAGE_PROGRAM, PAGE_GERBER, "B_risov", true},
        {PAGE_PROGRAM, PAGE_DXF, "B_optim", true},
        {PAGE_PROGRAM, PAGE_GERBER, "B_optim", false},
        {PAGE_PROGRAM, PAGE_GERBER, "BitBtn2", true},
        {PAGE_SETTINGS, PAGE_GERBER, "BitBtn2", false},
        {PAGE_SETTINGS, PAGE_DXF, "Button9", true},
        {PAGE_ABOUT, PAGE_DXF, "Button4", false},
        {PAGE_ABOUT, PAGE_GERBER, "b_stop2", true},
    };
    for (const Case& c : cases) {
        // A new form for each case keeps the pages chosen by the case before out of the result.
        MainForm f;
        f.PageControl1.set_active_page(c.tab);
        f.PageControl2.set_active_page(c.page);
        EXPECT_EQ(on_active_page(*f.find(c.control)), c.shown)
            << c.control << " on tab " << c.tab << ", page " << c.page;
    }
}

}  // namespace
}  // namespace mirtak
