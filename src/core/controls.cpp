/*
 * Copies the changeable properties of one control onto another of the same kind, and writes those
 * properties out as text for comparing two controls. The base class handles visibility and
 * enabling and calls a virtual pair, copy_own and own_text, for the rest. A property added to a
 * kind belongs in both halves of its pair, or equal texts would no longer mean equal controls.
 * Name, place, purpose and handlers take no part.
 */
#include "core/controls.h"

namespace mirtak {

namespace {

// Each value as text that ends where it says: a string with its length first, so that no text
// of one property can be read as the next one's.
std::string text_of(const std::string& value) {
    // "a" then "bc" gives "1:a2:bc", while "ab" then "c" gives "2:ab1:c".
    return std::to_string(value.size()) + ":" + value;
}

std::string text_of(int value) {
    // The semicolon keeps 1 then 23 ("1;23;") apart from 12 then 3 ("12;3;").
    return std::to_string(value) + ";";
}

std::string text_of(const std::vector<std::string>& values) {
    // The count comes first, so the list's last item cannot be taken for the property after it.
    std::string text = text_of(static_cast<int>(values.size()));
    for (const std::string& value : values) {
        text += text_of(value);
    }
    return text;
}

// `other` as the kind of control that takes it; std::bad_cast when it is another.
template <typename Kind>
const Kind& same_kind(const Control& other) {
    return dynamic_cast<const Kind&>(other);
}

}  // namespace

void Control::copy_from(const Control& other) {
    // Runs first because each copy_own casts before it writes: a control of another kind throws
    // with nothing changed yet.
    copy_own(other);
    assign(visible_, other.visible_);
    assign(enabled_, other.enabled_);
}

std::string Control::state_text() const {
    return text_of(visible_ ? 1 : 0) + text_of(enabled_ ? 1 : 0) + own_text();
}

void Label::copy_own(const Control& other) {
    assign(caption_, same_kind<Label>(other).caption_);
}

std::string Label::own_text() const {
    return text_of(caption_);
}

void Edit::copy_own(const Control& other) {
    const Edit& from = same_kind<Edit>(other);
    assign(text_, from.text_);
    assign(label_, from.label_);
}

std::string Edit::own_text() const {
    return text_of(text_) + text_of(label_);
}

void Button::copy_own(const Control& other) {
    assign(caption_, same_kind<Button>(other).caption_);
}

std::string Button::own_text() const {
    return text_of(caption_);
}

void CheckBox::copy_own(const Control& other) {
    const CheckBox& from = same_kind<CheckBox>(other);
    assign(caption_, from.caption_);
    // Goes through assign, since set_checked would run on_click.
    assign(checked_, from.checked_);
}

std::string CheckBox::own_text() const {
    return text_of(caption_) + text_of(checked_ ? 1 : 0);
}

void ComboBox::copy_own(const Control& other) {
    const ComboBox& from = same_kind<ComboBox>(other);
    assign(items_, from.items_);
    assign(text_, from.text_);
    // set_item_index would replace the text just copied with the item's own, and the two may
    // differ after set_text.
    assign(item_index_, from.item_index_);
}

std::string ComboBox::own_text() const {
    return text_of(items_) + text_of(text_) + text_of(item_index_);
}

void RangeControl::copy_own(const Control& other) {
    const RangeControl& from = same_kind<RangeControl>(other);
    assign(min_, from.min_);
    assign(max_, from.max_);
    // Written without set_position, which would run on_change.
    assign(value_, from.value_);
}

std::string RangeControl::own_text() const {
    return text_of(min_) + text_of(max_) + text_of(value_);
}

void Gauge::copy_own(const Control& other) {
    assign(progress_, same_kind<Gauge>(other).progress_);
}

std::string Gauge::own_text() const {
    return text_of(progress_);
}

void PageControl::copy_own(const Control& other) {
    const PageControl& from = same_kind<PageControl>(other);
    assign(pages_, from.pages_);
    assign(active_, from.active_);
}

std::string PageControl::own_text() const {
    return text_of(pages_) + text_of(active_);
}

void StatusBar::copy_own(const Control& other) {
    const StatusBar& from = same_kind<StatusBar>(other);
    assign(panels_, from.panels_);
    assign(font_size_, from.font_size_);
}

std::string StatusBar::own_text() const {
    return text_of(panels_) + text_of(font_size_);
}

void StringGrid::copy_own(const Control& other) {
    const StringGrid& from = same_kind<StringGrid>(other);
    assign(columns_, from.columns_);
    assign(rows_, from.rows_);
    assign(cells_, from.cells_);
}

std::string StringGrid::own_text() const {
    std::string text =
        text_of(columns_) + text_of(rows_) + text_of(static_cast<int>(cells_.size()));
    // The map is ordered by column, then row, so the order in which cells were filled does not
    // matter. A 2 by 3 grid with "x" at column 1, row 0 gives "2;3;1;1;0;1:x".
    for (const auto& [at, cell] : cells_) {
        text += text_of(at.first) + text_of(at.second) + text_of(cell);
    }
    return text;
}

void FileDialog::copy_own(const Control& other) {
    const FileDialog& from = same_kind<FileDialog>(other);
    // Plain fields, so copying them does not call on_update.
    filter = from.filter;
    file_name = from.file_name;
}

std::string FileDialog::own_text() const {
    return text_of(filter) + text_of(file_name);
}

void Timer::copy_own(const Control& other) {
    // Set directly, so on_restart does not run and the host is not told to reschedule.
    interval_ = same_kind<Timer>(other).interval_;
}

std::string Timer::own_text() const {
    return text_of(interval_);
}

}  // namespace mirtak
