/*
 * Checks how the text of an edit control is read as a number and how a text that does not parse is
 * reported. Good texts are read directly; bad ones go through refusal_of, which sets the text,
 * reads it and hands back the message of the ConversionError. A table runs this over edits of one
 * main form and compares whole messages, so a changed caption or wording fails its row.
 */
#include "core/edit_number.h"

#include <gtest/gtest.h>

#include <string>

#include "common/platform_error.h"
#include "core/forms.h"

namespace mirtak {
namespace {

// The message a text in the edit gives, or "" when it reads.
std::string refusal_of(double (*read)(const Edit&), Edit& edit, const std::string& text) {
    // The text stays in the edit after the call, so a later read of the same edit sees it.
    edit.set_text(text);
    try {
        read(edit);
    } catch (const ConversionError& e) {
        return e.what();
    }
    return "";
}

// Gives edit_integer the function type that refusal_of and the table take, so both readers share
// one code path.
double read_integer(const Edit& edit) {
    return edit_integer(edit);
}

TEST(EditNumberTest, ReadsEitherSeparatorAndNamesTheFieldOfABadText) {
    MainForm f;
    f.Edit9.set_text("1.5");
    EXPECT_EQ(edit_number(f.Edit9), 1.5);
    f.Edit9.set_text("1,5");
    EXPECT_EQ(edit_number(f.Edit9), 1.5);
    f.e_sped.set_text("-0.12345");
    // Only four decimals survive, and the dropped 5 does not raise the last digit: -0.12345 gives
    // -0.1234.
    EXPECT_EQ(edit_number(f.e_sped), -0.1234);
    f.Edit7.set_text("300");
    EXPECT_EQ(edit_integer(f.Edit7), 300);

    struct Case {
        double (*read)(const Edit&);
        // A pointer to member names the edit without a form; f.*c.edit below joins the two.
        Edit MainForm::*edit;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {edit_number, &MainForm::e_sped, "0..05",
         "скор. X-Y, рабочая: «0..05» — недопустимое число"},
        {edit_number, &MainForm::e_sped2, "", "скор. X-Y, ускоренная: «» — недопустимое число"},
        {edit_number, &MainForm::e_sped_dow, "x", "скорость Z, рабочая: «x» — недопустимое число"},
        {edit_number, &MainForm::e_sped_up, "1.5.0",
         "скорость Z, ускоренная: «1.5.0» — недопустимое число"},
        {edit_number, &MainForm::e_pero, "1 5", "Z холостое: «1 5» — недопустимое число"},
        {edit_number, &MainForm::e_glubs, "мм", "глуб. отв.: «мм» — недопустимое число"},
        {edit_number, &MainForm::Edit2, "4OO",
         "Передаточное отношение (шагов на мм), Y: «4OO» — недопустимое число"},
        {edit_number, &MainForm::ly_z, "0,0,1",
         "Коррекция люфтов, мм, Z: «0,0,1» — недопустимое число"},
        {edit_number, &MainForm::Edit10, "1,2.3",
         "Перейти в точку, Y: «1,2.3» — недопустимое число"},
        {edit_number, &MainForm::Edit14, "-",
         "Принять новые значения, Z: «-» — недопустимое число"},
        {read_integer, &MainForm::Edit8, "1.5",
         "Пределы перемещений по осям мм, Z: «1.5» — недопустимое целое число"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refusal_of(c.read, f.*c.edit, c.text), c.message) << c.text;
    }
    // An edit of no caption gives the message as it is.
    Edit bare{Placement{}, "bare", "x"};
    EXPECT_EQ(refusal_of(edit_number, bare, "x"), "«x» — недопустимое число");
}

}  // namespace
}  // namespace mirtak
