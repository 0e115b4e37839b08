#include "headerctrlcl.h"
#include "listctrlcl.h"
#include "reportlistmodel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

class TestListCtrlCl final : public QObject
{
    Q_OBJECT
private slots:
    void headerGradientDarkensEightPerPixelRow();
    void headerHeightScalesByFactor();
    void firstColourEntryWinsAndCellsOverrideColumns();
    void formatsGiveAlignmentCodes();
    void sortKeepsItemDataAndSelection();
};

void TestListCtrlCl::headerGradientDarkensEightPerPixelRow()
{
    CListCtrlCl list;
    list.resize(400, 200);
    list.InsertColumn(0, u"播放任务名称"_s, CListCtrlCl::FormatLeft, 130);
    list.SetHeaderHeightFactor(1.6);
    list.show();
    const QImage image = list.headerCtrl()->grab().toImage();
    const int height = list.headerCtrl()->height();
    QVERIFY(height > 20);
    // Sample near the right end of the item (clear of the title) and right of the last item.
    for (int x : {120, 300}) {
        for (int k = 0; k < height; ++k) {
            const QColor expected(std::max(0, 171 - 8 * k), std::max(0, 199 - 8 * k),
                                  std::max(0, 235 - 8 * k));
            QCOMPARE(QColor(image.pixel(x, k)), expected);
            QCOMPARE(CHeaderCtrlCl::gradientColour(QColor(171, 199, 235), 8, k), expected);
        }
    }
}

void TestListCtrlCl::headerHeightScalesByFactor()
{
    CListCtrlCl list;
    list.InsertColumn(0, u"开始时间"_s, CListCtrlCl::FormatLeft, 160);
    const int platform = list.headerCtrl()->sizeHint().height();
    list.SetHeaderHeightFactor(1.6);
    QCOMPARE(list.headerCtrl()->sizeHint().height(), static_cast<int>(platform * 1.6));
    list.resize(400, 200);
    list.items()->insertItem(0, u"早操"_s);
    list.show();
    QTRY_COMPARE(list.headerCtrl()->height(), static_cast<int>(platform * 1.6));
    // The first row starts below the taller header.
    QCOMPARE(list.viewport()->geometry().top(), list.headerCtrl()->geometry().bottom() + 1);
    list.SetRowHeight(18);
    QCOMPARE(list.rowHeight(0), 18);
}

void TestListCtrlCl::firstColourEntryWinsAndCellsOverrideColumns()
{
    CListCtrlCl list;
    list.SetColumnBackground(1, QColor(1, 2, 3));
    list.SetColumnBackground(1, QColor(9, 9, 9));
    list.SetCellBackground(0, 1, QColor(4, 5, 6));
    list.SetColumnTextColour(2, QColor(7, 8, 9));
    list.SetCellTextColour(3, 2, QColor(10, 11, 12));
    QCOMPARE(list.cellBackground(5, 1), QColor(1, 2, 3));
    QCOMPARE(list.cellBackground(0, 1), QColor(4, 5, 6));
    QVERIFY(!list.cellBackground(0, 0).has_value());
    QCOMPARE(list.cellTextColour(0, 0), QColor(0, 0, 0));
    QCOMPARE(list.cellTextColour(0, 2), QColor(7, 8, 9));
    QCOMPARE(list.cellTextColour(3, 2), QColor(10, 11, 12));
    list.SetDefaultTextColour(QColor(200, 0, 0));
    QCOMPARE(list.cellTextColour(0, 0), QColor(200, 0, 0));
}

void TestListCtrlCl::formatsGiveAlignmentCodes()
{
    CListCtrlCl list;
    list.InsertColumn(0, u"a"_s, CListCtrlCl::FormatLeft, 50);
    list.InsertColumn(1, u"b"_s, CListCtrlCl::FormatCentre, 50);
    list.InsertColumn(2, u"c"_s, CListCtrlCl::FormatRight, 50);
    list.InsertColumn(3, u"d"_s, 0x40, 50);
    QCOMPARE(list.headerCtrl()->alignmentCodes(), u"0121"_s);
    QCOMPARE(CHeaderCtrlCl::alignmentFor(u'2'), Qt::AlignRight);
    QCOMPARE(list.items()->headerData(2, Qt::Horizontal).toString(), u"c"_s);
}

void TestListCtrlCl::sortKeepsItemDataAndSelection()
{
    CListCtrlCl list;
    QAbstractItemModelTester tester(list.items(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    list.InsertColumn(0, u"名称"_s, CListCtrlCl::FormatLeft, 100);
    list.InsertColumn(1, u"时间"_s, CListCtrlCl::FormatLeft, 100);
    ReportListModel* items = list.items();
    for (const auto& [name, position] : {std::pair{u"c"_s, 7}, {u"a"_s, 3}, {u"b"_s, 5}}) {
        const int row = items->insertItem(items->itemCount(), name);
        items->setItemText(row, 1, name + u"1"_s);
        items->setItemData(row, position);
    }
    list.selectRow(0);
    items->sortRows([](const auto& x, const auto& y) { return x.texts.at(0) < y.texts.at(0); });
    QCOMPARE(items->itemText(0, 0), u"a"_s);
    QCOMPARE(items->itemText(2, 1), u"c1"_s);
    QCOMPARE(items->itemData(0), 3);
    QCOMPARE(items->itemData(2), 7);
    QCOMPARE(list.selectionMark(), 2);
    QVERIFY(items->deleteItem(1));
    QVERIFY(!items->deleteItem(5));
    QCOMPARE(items->itemCount(), 2);
    items->deleteAllItems();
    QCOMPARE(items->itemCount(), 0);
}

QTEST_MAIN(TestListCtrlCl)
#include "tst_listctrlcl.moc"
