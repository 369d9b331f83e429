/*
 * Finds a control of the main window by name and hands it a value or a click as the operator
 * would. A set goes through one function in two passes: a check that changes nothing, then an
 * applying pass that repeats the tests on the value and moves the control. A value or control of
 * the wrong kind gives Bad, while a control that won't take the input at that moment gives
 * Refused. The rules for a value are picked by trying the control's type in a chain of casts,
 * where the first match wins.
 */
#include "tools/mirtak_sim_controls.h"

#include <charconv>
#include <optional>

#include "core/form_pages.h"

namespace mirtak {

namespace {

// The whole text has to be one decimal integer that fits an int. from_chars stops at the first
// character it can't use, so "12x" leaves `ptr` short of `end` and gives nothing, as do an empty
// text, " 5", "+5" and an overflowing number.
std::optional<int> parse_int(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end) {
        return std::nullopt;
    }
    return value;
}

// Checks the kind of the value and, with `apply`, gives it to the control; without, the port list
// can hold `reachable_ports` items at most.
InputResult set_value(MainForm& form, const std::string& name, const std::string& value, bool apply,
                      int reachable_ports, std::string& error) {
    Control* c = form.find(name);
    if (c == nullptr) {
        error = "unknown control " + name;
        return InputResult::Bad;
    }
    if (auto* edit = dynamic_cast<Edit*>(c)) {
        if (apply) {
            edit->set_text(value);
        }
        return InputResult::Done;
    }
    if (auto* dialog = dynamic_cast<FileDialog*>(c)) {
        if (apply) {
            dialog->file_name = value;
        }
        return InputResult::Done;
    }
    // Edits and the file dialog have returned by now, so their text needn't be a number. Each
    // numeric kind below turns an empty result into its own error text.
    const auto number = parse_int(value);
    if (auto* box = dynamic_cast<CheckBox*>(c)) {
        if (!number || (*number != 0 && *number != 1)) {
            error = name + " is a check box: 0 or 1, not " + value;
            return InputResult::Bad;
        }
        if (!apply) {
            return InputResult::Done;
        }
        // Usability counts only when the value is given: a disabled box passes the check run and
        // is Refused here, with `error` left as it was.
        if (!box->usable()) {
            return InputResult::Refused;
        }
        box->set_checked(*number == 1);
        return InputResult::Done;
    }
    if (auto* range = dynamic_cast<RangeControl*>(c)) {
        if (!number || *number < range->min() || *number > range->max()) {
            error = name + " takes a position from " + std::to_string(range->min()) + " to " +
                    std::to_string(range->max()) + ", not " + value;
            return InputResult::Bad;
        }
        if (apply) {
            range->set_position(*number);
        }
        return InputResult::Done;
    }
    if (auto* combo = dynamic_cast<ComboBox*>(c)) {
        if (!number) {
            error = name + " takes an item index, not " + value;
            return InputResult::Bad;
        }
        // Start-up fills the port list with the ports that answer, no more than the channel
        // reaches; the other lists hold their items from the start. An index no list can reach is
        // refused before anything runs, one past the ports found when it is given.
        const int items = static_cast<int>(combo->items().size());
        // With 3 reachable ports, index 2 passes the check run. If start-up then finds a single
        // port, the applying run compares 2 with 1 item and answers Bad.
        const int possible = combo == &form.ComboBox1 ? reachable_ports : items;
        if (*number < 0 || *number >= (apply ? items : possible)) {
            error = name + " has no item " + value;
            return InputResult::Bad;
        }
        if (!apply) {
            return InputResult::Done;
        }
        return combo->operator_choose(*number) ? InputResult::Done : InputResult::Refused;
    }
    if (auto* pages = dynamic_cast<PageControl*>(c)) {
        if (!number || *number < 0 || *number >= static_cast<int>(pages->pages().size())) {
            error = name + " takes a page index from 0 to " +
                    std::to_string(pages->pages().size() - 1) + ", not " + value;
            return InputResult::Bad;
        }
        if (apply) {
            pages->set_active_page(*number);
        }
        return InputResult::Done;
    }
    error = name + " takes no value";
    return InputResult::Bad;
}

}  // namespace

std::string check_set(MainForm& form, const std::string& name, const std::string& value,
                      int reachable_ports) {
    std::string error;
    // The result can be dropped: without `apply` no path gives Refused, and each Bad sets a text,
    // so an empty error means the value passed.
    set_value(form, name, value, false, reachable_ports, error);
    return error;
}

std::string check_click(MainForm& form, const std::string& name) {
    Control* c = form.find(name);
    if (c == nullptr) {
        return "unknown control " + name;
    }
    if (dynamic_cast<Button*>(c) == nullptr && dynamic_cast<CheckBox*>(c) == nullptr &&
        dynamic_cast<Edit*>(c) == nullptr) {
        return name + " cannot be clicked";
    }
    return {};
}

InputResult apply_set(MainForm& form, const std::string& name, const std::string& value,
                      std::string& error) {
    // The port limit has no effect here, as an applying run compares the index with the items the
    // list holds now.
    return set_value(form, name, value, true, kMostPorts, error);
}

InputResult apply_click(MainForm& form, const std::string& name) {
    Control* c = form.find(name);
    // The page test comes before the kind of control, so anything on an inactive page is Refused.
    // An unknown name skips it, fails the casts below, which give null for null, and ends as Bad.
    if (c != nullptr && !on_active_page(*c)) {
        return InputResult::Refused;
    }
    if (auto* button = dynamic_cast<Button*>(c)) {
        return button->operator_click() ? InputResult::Done : InputResult::Refused;
    }
    if (auto* box = dynamic_cast<CheckBox*>(c)) {
        return box->operator_click() ? InputResult::Done : InputResult::Refused;
    }
    if (auto* edit = dynamic_cast<Edit*>(c)) {
        if (!edit->usable()) {
            return InputResult::Refused;
        }
        form.focused = edit->name();
        return InputResult::Done;
    }
    return InputResult::Bad;
}

}  // namespace mirtak
