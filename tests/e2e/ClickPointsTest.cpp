// The points at which the program is clicked from outside, held to the controls of the real
// window (on the offscreen platform, in this process): those of the scripts and the benchmarks
// (scripts/tickerlum_drive/click_points.json) and those of ProgramUnderTest that are not a
// control's whole place. A point that reaches its control here reaches it under X as well, where
// the window has the same designed places.

#include "LabelButton.h"
#include "LabeledEdit.h"
#include "ProgramUnderTest.h"
#include "RadioGroup.h"
#include "main.h"

#include <QAbstractButton>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

class ClickPointsTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TForm2>();
        Form2 = form.get();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void TearDown() override {
        Form2 = nullptr;
        form.reset();
    }

    // The form's controls that a point may name, by their form names.
    std::map<QString, QWidget*> controls() const {
        return {{"Label1", form->Label1},      {"Label3", form->Label3}, {"Label5", form->Label5},
                {"Label7", form->Label7},      {"LE1", form->LE1},       {"RG1", form->RG1},
                {"ListView1", form->ListView1}};
    }

    // Whether a click at the client point reaches the control: the control, or a child of it,
    // is the topmost widget there.
    bool reaches(QPoint point, const QWidget* control) const {
        const QWidget* top = form->childAt(point);
        return top != nullptr && (top == control || control->isAncestorOf(top));
    }

    // A real click at the client point, delivered to the widget on top there.
    void clickAt(QPoint point) const {
        QWidget* top = form->childAt(point);
        ASSERT_NE(top, nullptr);
        QTest::mouseClick(top, Qt::LeftButton, {}, top->mapFrom(form.get(), point));
    }

    // A radio group's item picked by a click at the point, from no item picked.
    int itemPickedAt(QPoint point) const {
        form->RG1->setItemIndex(-1);
        clickAt(point);
        return form->RG1->itemIndex();
    }

    std::unique_ptr<TForm2> form;
};

TEST_F(ClickPointsTest, ScriptPointsReachTheControlsTheyName) {
    QFile file(QStringLiteral(TICKERLUM_CLICK_POINTS));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << TICKERLUM_CLICK_POINTS;
    QJsonParseError error;
    const QJsonObject points =
        QJsonDocument::fromJson(file.readAll(), &error).object().value("points").toObject();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    ASSERT_FALSE(points.isEmpty());

    const std::map<QString, QWidget*> named = controls();
    for (auto entry = points.begin(); entry != points.end(); ++entry) {
        const std::string name = entry.key().toStdString();
        const QJsonObject point = entry.value().toObject();
        const QPoint at(point.value("x").toInt(-1), point.value("y").toInt(-1));
        const auto control = named.find(point.value("control").toString());
        ASSERT_NE(control, named.end()) << name << " names no control of the form";
        if (!point.contains("item")) {
            EXPECT_TRUE(reaches(at, control->second)) << name;
            continue;
        }
        ASSERT_EQ(control->second, form->RG1) << name << ": only the radio group has items";
        const int item = point.value("item").toInt(-1);
        ASSERT_NE(form->RG1->item(item), nullptr) << name;
        EXPECT_TRUE(reaches(at, form->RG1->item(item))) << name;
        EXPECT_EQ(itemPickedAt(at), item) << name;
    }
}

TEST_F(ClickPointsTest, HarnessPointsReachTheirControls) {
    auto* row = new QTreeWidgetItem(form->ListView1);
    const QRect firstRow = form->ListView1->visualItemRect(row).translated(
        form->ListView1->viewport()->mapTo(form.get(), QPoint(0, 0)));

    const struct {
        const char* name;
        QPoint point;
        const QWidget* control;
    } cases[] = {
        {"kAddLabel", ProgramUnderTest::kAddLabel.center(), form->Label1},
        {"kComLabel", ProgramUnderTest::kComLabel.center(), form->Label5},
        {"kComLabelPixel", ProgramUnderTest::kComLabelPixel, form->Label5},
        {"kAutoLabel", ProgramUnderTest::kAutoLabel.center(), form->Label7},
        {"kCodeEdit", ProgramUnderTest::kCodeEdit.center(), form->LE1},
        {"kShanghaiItem", ProgramUnderTest::kShanghaiItem, form->RG1->item(0)},
        {"kShenzhenItem", ProgramUnderTest::kShenzhenItem, form->RG1->item(1)},
        {"kFirstRow", ProgramUnderTest::kFirstRow, form->ListView1},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(reaches(c.point, c.control)) << c.name;
    EXPECT_TRUE(firstRow.contains(ProgramUnderTest::kFirstRow))
        << "the first row is at " << firstRow.y();
    EXPECT_EQ(itemPickedAt(ProgramUnderTest::kShanghaiItem), 0);
    EXPECT_EQ(itemPickedAt(ProgramUnderTest::kShenzhenItem), 1);
    EXPECT_TRUE(form->Image2->geometry().contains(ProgramUnderTest::kNameImage));
}

} // namespace
