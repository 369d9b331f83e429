#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mirtak {

class PageControl;
class Form;

// Where a control sits: on page `page` of the page control `pages`, or on the window itself when
// `pages` is null.
struct Place {
    const PageControl* pages = nullptr;
    int page = 0;
};

// What a control is for, in a few plain English words, and the files under src/ where that is
// done, separated by ", ". ARCHITECTURE.md's glossary of the controls is made from these.
struct Purpose {
    std::string_view what;
    std::string_view files;
};

// What a control is declared with: the form whose list it joins (none for a control that stands
// alone, as the tests make them), its place on that form, and its purpose.
struct Placement {
    Form* form = nullptr;
    Place place;
    Purpose purpose;
};

// The plain model of a window's controls. Handlers read a control at every use, never through a
// copy. Setting a value from code runs the control's change or click handler where the windowing
// library did so (a check box's click when its state changes, a slider's or spin edit's change),
// so the window and the console behave alike. A window that shows real widgets mirrors this model
// through `on_update` and feeds the operator's input back through the operator_* calls.
class Control {
  public:
    Control(Placement at, std::string name);
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& name() const { return name_; }
    const Place& place() const { return place_; }
    const Purpose& purpose() const { return purpose_; }

    bool visible() const { return visible_; }
    void set_visible(bool v) { assign(visible_, v); }
    bool enabled() const { return enabled_; }
    void set_enabled(bool v) { assign(enabled_, v); }
    // The operator can reach the control only while it is shown and enabled.
    bool usable() const { return visible_ && enabled_; }

    // Called after any property of the control changed; the window refreshes its widget here.
    std::function<void()> on_update;

    // Takes every property of `other`, a control of the same kind, as it stands; no handler runs.
    // A form whose controls are copied so is the form as it stands (the estimate counts on one).
    void copy_from(const Control& other);
    // Every property that copy_from takes, as text: two controls of one kind that give the same
    // text are the same.
    std::string state_text() const;

  protected:
    template <typename T>
    void assign(T& field, const T& value) {
        if (field == value) {
            return;
        }
        field = value;
        if (on_update) {
            on_update();
        }
    }

  private:
    // What copy_from and state_text do for the properties of each kind of control.
    virtual void copy_own(const Control& other) = 0;
    virtual std::string own_text() const = 0;

    std::string name_;
    Place place_;
    Purpose purpose_;
    bool visible_ = true;
    bool enabled_ = true;
};

// The controls of one window in the order they are declared. A window's form derives from this and
// declares each control with its placement and purpose, `on_window(purpose)` or
// `on(pages, page, purpose)`: the declaration is the one list, from which the window binds each
// control to its widget, the console finds it by its name and the glossary says what it is for.
class Form {
  public:
    Form() = default;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const std::vector<Control*>& controls() const { return controls_; }
    // A control by its form name, nullptr when there is none of that name.
    Control* find(std::string_view name) {
        const auto it = std::find_if(controls_.begin(), controls_.end(),
                                     [name](const Control* c) { return c->name() == name; });
        return it == controls_.end() ? nullptr : *it;
    }

  protected:
    Placement on_window(Purpose purpose) { return {this, {}, purpose}; }
    Placement on(const PageControl& pages, int page, Purpose purpose) {
        return {this, {&pages, page}, purpose};
    }

  private:
    friend class Control;
    std::vector<Control*> controls_;
};

inline Control::Control(Placement at, std::string name)
    : name_(std::move(name)), place_(at.place), purpose_(at.purpose) {
    if (at.form != nullptr) {
        at.form->controls_.push_back(this);
    }
}

class Label : public Control {
  public:
    Label(Placement at, std::string name, std::string caption)
        : Control(at, std::move(name)), caption_(std::move(caption)) {}
    const std::string& caption() const { return caption_; }
    void set_caption(const std::string& c) { assign(caption_, c); }

  private:
    void copy_own(const Control& other) override;
    std::string own_text() const override;
    std::string caption_;
};

// An edit or masked edit: the text as typed, and the caption the operator reads beside it (empty
// for an edit of no fixed caption), which a message about its text names.
class Edit : public Control {
  public:
    Edit(Placement at, std::string name, std::string text, std::string label = {})
        : Control(at, std::move(name)), text_(std::move(text)), label_(std::move(label)) {}
    const std::string& text() const { return text_; }
    void set_text(const std::string& t) { assign(text_, t); }
    const std::string& label() const { return label_; }
    // A key typed while the edit has the focus, after the window's key preview has seen it; an
    // edit that acts on a key (Enter) says so here.
    std::function<void(char)> on_key_press;

  private:
    void copy_own(const Control& other) override;
    std::string own_text() const override;
    std::string text_;
    std::string label_;
};

class Button : public Control {
  public:
    Button(Placement at, std::string name, std::string caption)
        : Control(at, std::move(name)), caption_(std::move(caption)) {}
    const std::string& caption() const { return caption_; }
    std::function<void()> on_click;
    // The operator's click: nothing when the button is hidden or disabled.
    bool operator_click() {
        if (!usable()) {
            return false;
        }
        if (on_click) {
            on_click();
        }
        return true;
    }

  private:
    void copy_own(const Control& other) override;
    std::string own_text() const override;
    std::string caption_;
};

class CheckBox : public Control {
  public:
    CheckBox(Placement at, std::string name, std::string caption, bool checked)
        : Control(at, std::move(name)), caption_(std::move(caption)), checked_(checked) {}
    const std::string& caption() const { return caption_; }
    bool checked() const { return checked_; }
    // From code: a change of state runs the click handler, as the windowing library did.
    void set_checked(bool c) {
        if (c == checked_) {
            return;
        }
        assign(checked_, c);
        if (on_click) {
            on_click();
        }
    }
    std::function<void()> on_click;
    // A key pressed while the box has the focus; the window runs it before the key's character
    // is handled.
    std::function<void()> on_key_down;
    // The operator's click toggles the box and runs its handler; refused when hidden or disabled.
    bool operator_click() {
        if (!usable()) {
            return false;
        }
        set_checked(!checked_);
        return true;
    }

  private:
    void copy_own(const Control& other) override;
    std::string own_text() const override;
    std::string caption_;
    bool checked_;
};

class ComboBox : public Control {
  public:
    ComboBox(Placement at, std::string name, std::vector<std::string> items, std::string text)
        : Control(at, std::move(name)), items_(std::move(items)), text_(std::move(text)) {}
    const std::vector<std::string>& items() const { return items_; }
    void clear_items() { assign(items_, {}); }
    void add_item(const std::string& item) {
        items_.push_back(item);
        if (on_update) {
            on_update();
        }
    }
    int item_index() const { return item_index_; }
    const std::string& text() const { return text_; }
    void set_text(const std::string& t) { assign(text_, t); }
    // From code: selects the item (or none with -1) and shows its text; no change handler.
    void set_item_index(int i) {
        assign(item_index_, i);
        if (i >= 0 && i < static_cast<int>(items_.size())) {
            set_text(items_[static_cast<std::size_t>(i)]);
        }
    }
    std::function<void()> on_change;
    // The operator's choice of an item runs the change handler.
    bool operator_choose(int i) {
        if (!usable() || i < 0 || i >= static_cast<int>(items_.size())) {
            return false;
        }
        set_item_index(i);
        if (on_change) {
            on_change();
        }
        return true;
    }

  private:
    void copy_own(const Control& other) override;
    std::string own_text() const override;
    std::vector<std::string> items_;
    std::string text_;
    int item_index_ = -1;
};

// A slider or a spin edit: an integer in [min, max]; every change of the value runs on_change.
class RangeControl : public Control {
  public:
    RangeControl(Placement at, std::string name, int min, int max, int value)
        : Control(at, std::move(name)), min_(min), max_(max), value_(value) {}
    int min() const { return min_; }
    int max() const { return max_; }
    int position() const { return value_; }
    void set_position(int v) {
        v = std::clamp(v, min_, max_);
        if (v == value_) {
            return;
        }
        assign(value_, v);
        if (on_change) {
            on_change();
        }
    }
    std::function<void()> on_change;

  private:
    void copy_own(const Control& other) override;
    std::string own_text() const override;
    int min_;
    int max_;
    int value_;
};
using TrackBar = RangeControl;
using SpinEdit = RangeControl;

class Gauge : public Control {
  public:
    Gauge(Placement at, std::string name) : Control(at, std::move(name)) {}
    int progress() const { return progress_; }
    void set_progress(int p) { assign(progress_, p); }

  private:
    void copy_own(const Control& other) override;
    std::string own_text() const override;
    int progress_ = 0;
};

class PageControl : public Control {
  public:
    PageControl(Placement at, std::string name, std::vector<std::string> pages)
        : Control(at, std::move(name)), pages_(std::move(pages)) {}
    const std::vector<std::string>& pages() const { return pages_; }
    int active_page() const { return active_; }
    bool set_active_page(int i) {
        if (i < 0 || i >= static_cast<int>(pages_.size())) {
            return false;
        }
        assign(active_, i);
        return true;
    }

  private:
    void copy_own(const Control& other) override;
    std::string own_text() const override;
    std::vector<std::string> pages_;
    int active_ = 0;
};

class StatusBar : public Control {
  public:
    StatusBar(Placement at, std::string name, std::vector<std::string> panels)
        : Control(at, std::move(name)), panels_(std::move(panels)) {}
    const std::string& panel(int i) const { return panels_.at(static_cast<std::size_t>(i)); }
    void set_panel(int i, const std::string& text) {
        auto& p = panels_.at(static_cast<std::size_t>(i));
        if (p != text) {
            p = text;
            if (on_update) {
                on_update();
            }
        }
    }
    int font_size() const { return font_size_; }
    void set_font_size(int s) { assign(font_size_, s); }

  private:
    void copy_own(const Control& other) override;
    std::string own_text() const override;
    std::vector<std::string> panels_;
    int font_size_ = 8;
};

// A string grid: cells by column and row; cells outside the shown columns are kept too.
class StringGrid : public Control {
  public:
    StringGrid(Placement at, std::string name, int columns, int rows)
        : Control(at, std::move(name)), columns_(columns), rows_(rows) {}
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    std::string cell(int col, int row) const {
        auto it = cells_.find({col, row});
        return it == cells_.end() ? std::string{} : it->second;
    }
    void set_cell(int col, int row, const std::string& text) {
        if (text.empty()) {
            cells_.erase({col, row});
        } else {
            cells_[{col, row}] = text;
        }
        if (on_update) {
            on_update();
        }
    }

  private:
    void copy_own(const Control& other) override;
    std::string own_text() const override;
    int columns_;
    int rows_;
    std::map<std::pair<int, int>, std::string> cells_;
};

// The file-open dialog. `file_name` is what the dialog returns when the operator picks a file;
// the console presets it with --set OpenFile=PATH, the window fills it from the real dialog.
class FileDialog : public Control {
  public:
    FileDialog(Placement at, std::string name) : Control(at, std::move(name)) {}
    std::string filter;
    std::string file_name;

  private:
    void copy_own(const Control& other) override;
    std::string own_text() const override;
};

// A timer of the window. The host fires `on_timer` every `interval()` ms while enabled, inside its
// event pump; enabling or changing the interval starts the interval anew.
class Timer : public Control {
  public:
    Timer(Placement at, std::string name, int interval_ms)
        : Control(at, std::move(name)), interval_(interval_ms) {}
    int interval() const { return interval_; }
    void set_interval(int ms) {
        interval_ = ms;
        restart();
    }
    void set_timer_enabled(bool on) {
        if (on == enabled()) {
            return;
        }
        set_enabled(on);
        restart();
    }
    std::function<void()> on_timer;
    // The host hangs its scheduling here.
    std::function<void()> on_restart;

  private:
    void copy_own(const Control& other) override;
    std::string own_text() const override;
    void restart() {
        if (on_restart) {
            on_restart();
        }
    }
    int interval_;
};

}  // namespace mirtak
