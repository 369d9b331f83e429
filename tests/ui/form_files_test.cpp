// The model of each window against its .ui form file, both ways: a control the model declares
// without a widget of its name in the file, or a widget in the file that the model does not
// declare, is a control the window would silently never show or never take input from.

#include <gtest/gtest.h>
#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/forms.h"

namespace mirtak {
namespace {

// One widget of a .ui form file.
struct UiWidget {
    std::string name;
    std::string widget_class;
    std::string parent_class;  // of the widget it sits in; empty for the window itself
    std::string text;          // its "text" property: a label's caption as the file gives it
};

std::vector<UiWidget> read_ui_widgets(const std::string& file_name) {
    QFile file(QString::fromStdString(file_name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file_name;
    QXmlStreamReader xml(&file);
    std::vector<UiWidget> widgets;
    std::vector<std::size_t> open_widgets;
    std::vector<QString> open_elements;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QString element = xml.name().toString();
            const QXmlStreamAttributes attributes = xml.attributes();
            const bool on_widget = !open_elements.empty() && open_elements.back() == "widget";
            open_elements.push_back(element);
            if (element == "widget") {
                const std::string parent =
                    open_widgets.empty() ? "" : widgets[open_widgets.back()].widget_class;
                widgets.push_back({attributes.value("name").toString().toStdString(),
                                   attributes.value("class").toString().toStdString(), parent, ""});
                open_widgets.push_back(widgets.size() - 1);
            } else if (element == "property" && on_widget && attributes.value("name") == u"text" &&
                       xml.readNextStartElement()) {
                widgets[open_widgets.back()].text = xml.readElementText().toStdString();
            }
        } else if (xml.isEndElement()) {
            if (xml.name() == QStringLiteral("widget")) {
                open_widgets.pop_back();
            }
            open_elements.pop_back();
        }
    }
    EXPECT_FALSE(xml.hasError()) << file_name << ": " << xml.errorString().toStdString();
    return widgets;
}

template <typename Kind>
bool is(const Control& c) {
    return dynamic_cast<const Kind*>(&c) != nullptr;
}

// The widget classes that can show a control of each kind, as the form binding puts them together
// (the status bar has its own widget); the file dialog and the timers are no widgets.
std::set<std::string> widget_classes_for(const Control& c) {
    struct Kind {
        bool (*is_kind)(const Control&);
        std::set<std::string> classes;
    };
    const Kind kinds[] = {
        {is<Label>, {"QLabel"}},
        {is<Edit>, {"QLineEdit"}},
        {is<Button>, {"QPushButton", "QToolButton"}},
        {is<CheckBox>, {"QCheckBox"}},
        {is<ComboBox>, {"QComboBox"}},
        {is<RangeControl>, {"QSlider", "QSpinBox"}},
        {is<Gauge>, {"QProgressBar"}},
        {is<PageControl>, {"QTabWidget"}},
        {is<StringGrid>, {"QTableWidget"}},
        {is<StatusBar>, {"mirtak::StatusPanels"}},
    };
    for (const Kind& kind : kinds) {
        if (kind.is_kind(c)) {
            return kind.classes;
        }
    }
    return {};
}

// The widgets of a form file that are deliberately no controls of its model: the window itself,
// the pages of a tab widget (its page control's pages), the frames that only group controls,
// labels with a fixed caption (a label the handlers never change has no control), and the widgets
// whose content the window gives itself (a text or a picture), named in `own_content`.
bool is_no_control(const UiWidget& w, const std::set<std::string>& own_content) {
    return w.parent_class.empty() || w.parent_class == "QTabWidget" ||
           w.widget_class == "QGroupBox" || w.widget_class == "QFrame" ||
           (w.widget_class == "QLabel" && !w.text.empty()) || own_content.count(w.name) == 1;
}

// Every way the controls and the widgets of a form file disagree, one line each.
std::vector<std::string> mismatches(const std::vector<Control*>& controls,
                                    const std::vector<UiWidget>& widgets,
                                    const std::set<std::string>& own_content) {
    std::vector<std::string> found;
    for (const Control* c : controls) {
        const std::set<std::string> classes = widget_classes_for(*c);
        int named = 0;
        for (const UiWidget& w : widgets) {
            if (w.name != c->name()) {
                continue;
            }
            ++named;
            if (classes.count(w.widget_class) == 0) {
                found.push_back(c->name() + ": a " + w.widget_class + " cannot show it");
            }
        }
        if (named == 0 && !classes.empty()) {
            found.push_back(c->name() + ": no widget");
        }
    }
    for (const UiWidget& w : widgets) {
        const bool declared = std::any_of(controls.begin(), controls.end(),
                                          [&w](const Control* c) { return c->name() == w.name; });
        if (!declared && !is_no_control(w, own_content)) {
            found.push_back(w.name + " (" + w.widget_class + "): no control");
        }
    }
    return found;
}

std::string ui_file(const std::string& name) {
    return std::string(MIRTAK_UI_FORMS) + "/" + name;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

TEST(FormFiles, MainWindowHasAWidgetForEachControlAndNoOtherInput) {
    MainForm form;
    const std::vector<std::string> found =
        mismatches(form.controls(), read_ui_widgets(ui_file("TForm1.ui")), {"Memo1", "Image2"});
    EXPECT_TRUE(found.empty()) << joined(found);
}

TEST(FormFiles, WorkTableWindowHasAWidgetForEachControlAndNoOtherInput) {
    WorkTableForm form;
    const std::vector<std::string> found = mismatches(
        form.controls(), read_ui_widgets(ui_file("TRab_stol.ui")), {"ScrollBox1", "Image1"});
    EXPECT_TRUE(found.empty()) << joined(found);
}

TEST(FormFiles, ContinueWindowHasAWidgetForEachControlAndNoOtherInput) {
    ContinueForm form;
    const std::vector<std::string> found =
        mismatches(form.controls(), read_ui_widgets(ui_file("TF_stop.ui")), {});
    EXPECT_TRUE(found.empty()) << joined(found);
}

// The comparison itself sees each way a control and its widget can part.
TEST(FormFiles, EachKindOfMismatchIsFound) {
    struct SmallForm : Form {
        Edit Edit1{on_window({"an edit", "ui/TForm1.ui"}), "Edit1", ""};
        Timer Timer1{on_window({"a timer", "ui/TForm1.ui"}), "Timer1", 100};
    };
    const UiWidget window{"F", "QWidget", "", ""};
    const UiWidget edit{"Edit1", "QLineEdit", "QWidget", ""};
    struct Case {
        std::vector<UiWidget> widgets;
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {{window, edit}, {}},
        {{window}, {"Edit1: no widget"}},
        {{window, {"Edit1", "QCheckBox", "QWidget", ""}}, {"Edit1: a QCheckBox cannot show it"}},
        {{window, edit, {"Timer1", "QWidget", "QWidget", ""}},
         {"Timer1: a QWidget cannot show it"}},
        {{window, edit, {"Edit2", "QLineEdit", "QWidget", ""}}, {"Edit2 (QLineEdit): no control"}},
        {{window, edit, {"Label7", "QLabel", "QWidget", ""}}, {"Label7 (QLabel): no control"}},
        {{window, edit, {"Label7", "QLabel", "QWidget", "мм"}}, {}},
        {{window, edit, {"Image1", "QLabel", "QWidget", ""}}, {}},
        {{window, edit, {"GroupBox1", "QGroupBox", "QWidget", ""}}, {}},
        {{window, edit, {"TabSheet1", "QWidget", "QTabWidget", ""}}, {}},
    };
    for (const Case& c : cases) {
        SmallForm form;
        EXPECT_EQ(mismatches(form.controls(), c.widgets, {"Image1"}), c.found) << joined(c.found);
    }
}

}  // namespace
}  // namespace mirtak
