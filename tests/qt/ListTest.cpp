// The list control in report view: header clicks reach the program, which puts the rows in
// its sorted order; rows keep their data and states through a sort; several rows can be selected;
// the keys move along the rows; the selection shows only while the list has the focus; a
// fitted column measures every row.
#include "QtTestSupport.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QTableView>

namespace {

struct CRecord {
    const char* m_pszName;
    int m_nCount;
};

// Two rows share a name, two a count: a stable sort keeps such rows in their order.
const CRecord RECORDS[] = {
    {"comp.lang.c", 11}, {"alt.test", 3}, {"de.comp", 3}, {"Comp.Upper", 7}, {"alt.test", 1},
};

// Sorts the rows by a column as a program would: its own stable sort of its records, then the
// rows put in that order.
void SortByColumn(CListCtrl list, int nColumn)
{
    std::vector<int> order(static_cast<std::size_t>(list.GetItemCount()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int nFirst, int nSecond) {
        const CRecord& r1 = *reinterpret_cast<const CRecord*>(list.GetItemData(nFirst));
        const CRecord& r2 = *reinterpret_cast<const CRecord*>(list.GetItemData(nSecond));
        return nColumn == 0 ? std::strcmp(r1.m_pszName, r2.m_pszName) < 0 : r1.m_nCount < r2.m_nCount;
    });
    ASSERT_TRUE(list.ReorderItems(order));
}

// The rows' texts come from their records when asked, as the program's do.
class CRecordTexts final : public CListTextSource {
public:
    std::string GetItemText(std::intptr_t nData, int nSubItem) const override
    {
        ++m_nCalls;
        const CRecord& record = *reinterpret_cast<const CRecord*>(nData);
        return nSubItem == 0 ? record.m_pszName : std::to_string(record.m_nCount);
    }
    mutable int m_nCalls = 0;
};

// The records' addresses as the rows' item data.
template <std::size_t N>
std::vector<LPARAM> DataOf(const CRecord (&records)[N])
{
    std::vector<LPARAM> data;
    for (const CRecord& record : records)
        data.push_back(reinterpret_cast<LPARAM>(&record));
    return data;
}

// RECORDS in one batch, the first row selected and focused.
void FillList(CRecordingDlg& dlg, const CRecordTexts& texts)
{
    CListCtrl list = dlg.GetListCtrl(IDC_LIST);
    list.InsertColumn(0, "Group", LVCFMT_LEFT, 200, 0);
    list.InsertColumn(1, "Count", LVCFMT_RIGHT, 60, 1);
    const std::vector<LPARAM> data = DataOf(RECORDS);
    list.InsertItems(0, data.data(), static_cast<int>(data.size()), 0, LVIS_SELECTED | LVIS_FOCUSED,
                     LVIS_SELECTED | LVIS_FOCUSED, texts);
}

void ClickRow(QTableView& list, int nRow, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers,
                      list.visualRect(list.model()->index(nRow, 0)).center());
}

class CListTest : public CQtDialogTest {
protected:
    CListTest()
    {
        m_dlg.m_fnInit = [this](CRecordingDlg& dlg) { FillList(dlg, m_texts); };
        m_dlg.m_fnColumnClick = [](CRecordingDlg& dlg, int nColumn) {
            SortByColumn(dlg.GetListCtrl(IDC_LIST), nColumn);
        };
    }

    CRecordTexts m_texts; // of every row; outlives them
    CRecordingDlg m_dlg{IDD_KESTRUM_DIALOG};
};

TEST_F(CListTest, HeaderClickReachesProgramWhichSorts)
{
    Run(m_dlg, [&](CQtDialog& dialog) {
        auto& list = static_cast<QTableView&>(*dialog.GetControl(IDC_LIST));
        ClickHeader(list, 0);
        EXPECT_EQ(ShownRows(list), (std::vector<std::string>{"Comp.Upper 7", "alt.test 3", "alt.test 1",
                                                         "comp.lang.c 11", "de.comp 3"}));
        // The first row's data and its selection and focus moved with it.
        CListCtrl ctrl = m_dlg.GetListCtrl(IDC_LIST);
        EXPECT_EQ(ctrl.GetNextItem(-1, LVNI_SELECTED), 3);
        EXPECT_EQ(ctrl.GetNextItem(-1, LVNI_FOCUSED), 3);
        EXPECT_EQ(ctrl.GetItemData(3), reinterpret_cast<LPARAM>(&RECORDS[0]));

        ClickHeader(list, 1);
        EXPECT_EQ(ShownRows(list), (std::vector<std::string>{"alt.test 1", "alt.test 3", "de.comp 3",
                                                         "Comp.Upper 7", "comp.lang.c 11"}));
    });
    EXPECT_EQ(m_dlg.m_columnClicks, (std::vector<int>{0, 1}));
}

TEST_F(CListTest, ListDoesNotSortByItself)
{
    m_dlg.m_fnColumnClick = nullptr;
    Run(m_dlg, [&](CQtDialog& dialog) {
        auto& list = static_cast<QTableView&>(*dialog.GetControl(IDC_LIST));
        const std::vector<std::string> before = ShownRows(list);
        ClickHeader(list, 0);
        EXPECT_EQ(ShownRows(list), before);
    });
    EXPECT_EQ(m_dlg.m_columnClicks, std::vector<int>{0});
}

// The rows move only to an order that holds every row once; anything else leaves them.
TEST_F(CListTest, RowsMoveOnlyToAnOrderOfEveryRowOnce)
{
    std::vector<CRecord> records(100, CRecord{"same", 1});
    m_dlg.m_fnInit = [&](CRecordingDlg& dlg) {
        CListCtrl list = dlg.GetListCtrl(IDC_LIST);
        list.InsertColumn(0, "Group", LVCFMT_LEFT, 200, 0);
        std::vector<LPARAM> data;
        for (const CRecord& record : records)
            data.push_back(reinterpret_cast<LPARAM>(&record));
        list.InsertItems(0, data.data(), static_cast<int>(data.size()), 0, 0, 0, m_texts);
    };
    Run(m_dlg, [&](CQtDialog&) {
        CListCtrl list = m_dlg.GetListCtrl(IDC_LIST);
        std::vector<int> reversed(records.size());
        std::iota(reversed.rbegin(), reversed.rend(), 0);
        std::vector<int> twice = reversed;
        twice[0] = twice[1];
        std::vector<int> outside = reversed;
        outside[0] = static_cast<int>(records.size());
        std::vector<int> shorter(reversed.begin() + 1, reversed.end());
        for (const std::vector<int>* pRefused : {&twice, &outside, &shorter})
            EXPECT_FALSE(list.ReorderItems(*pRefused));
        for (std::size_t i = 0; i < records.size(); ++i)
            ASSERT_EQ(list.GetItemData(static_cast<int>(i)), reinterpret_cast<LPARAM>(&records[i])) << i;

        ASSERT_TRUE(list.ReorderItems(reversed));
        for (std::size_t i = 0; i < records.size(); ++i)
            ASSERT_EQ(list.GetItemData(static_cast<int>(i)), reinterpret_cast<LPARAM>(&records[records.size() - 1 - i]))
                << i;
    });
}

TEST_F(CListTest, SeveralRowsSelectable)
{
    Run(m_dlg, [&](CQtDialog& dialog) {
        auto& list = static_cast<QTableView&>(*dialog.GetControl(IDC_LIST));
        ClickRow(list, 1);
        ClickRow(list, 3, Qt::ControlModifier);
        CListCtrl ctrl = m_dlg.GetListCtrl(IDC_LIST);
        EXPECT_EQ(ctrl.GetNextItem(-1, LVNI_SELECTED), 1);
        EXPECT_EQ(ctrl.GetNextItem(1, LVNI_SELECTED), 3);
        EXPECT_EQ(ctrl.GetNextItem(3, LVNI_SELECTED), -1);
        EXPECT_EQ(ctrl.GetNextItem(-1, LVNI_FOCUSED | LVNI_SELECTED), 3); // the last one clicked
    });
}

// The keys move the focus along the rows and keep it on the label, whichever column was
// clicked; Left and Right scroll the columns instead.
TEST_F(CListTest, KeysMoveTheFocusAlongTheRowsAndScrollTheColumns)
{
    Run(m_dlg, [&](CQtDialog& dialog) {
        auto& list = static_cast<QTableView&>(*dialog.GetControl(IDC_LIST));
        CListCtrl ctrl = m_dlg.GetListCtrl(IDC_LIST);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                          list.visualRect(list.model()->index(1, 1)).center());
        ASSERT_EQ(ctrl.GetNextItem(-1, LVNI_FOCUSED), 1);
        ASSERT_TRUE(list.hasFocus());
        ctrl.SetColumnWidth(0, 3 * list.viewport()->width()); // wider than the list
        QCoreApplication::processEvents(); // the scroll bar learns the new width
        const struct {
            Qt::Key m_eKey;
            int m_nFocusedRow;
            bool m_bScrolled;
        } cases[] = {
            {Qt::Key_Down, 2, false}, {Qt::Key_End, 4, false}, {Qt::Key_Up, 3, false},
            {Qt::Key_Right, 3, true}, {Qt::Key_Left, 3, false}, {Qt::Key_Home, 0, false},
        };
        for (const auto& key : cases) {
            QTest::keyClick(&list, key.m_eKey);
            EXPECT_EQ(ctrl.GetNextItem(-1, LVNI_FOCUSED), key.m_nFocusedRow) << key.m_eKey;
            EXPECT_EQ(ctrl.GetNextItem(-1, LVNI_SELECTED), key.m_nFocusedRow) << key.m_eKey;
            EXPECT_EQ(list.currentIndex().column(), 0) << key.m_eKey;
            EXPECT_EQ(list.horizontalScrollBar()->value() > 0, key.m_bScrolled) << key.m_eKey;
        }
        PressKey(dialog, Qt::Key_Tab);
        EXPECT_FALSE(list.hasFocus()); // Tab leaves the list, not its cells
    });
}

// As in the platform's list view without full-row select, the selection shows on the row's
// first column (its label), not across the row.
TEST_F(CListTest, SelectionShowsOnTheLabelOnlyAndOnlyWithFocus)
{
    Run(m_dlg, [&](CQtDialog& dialog) {
        auto& list = static_cast<QTableView&>(*dialog.GetControl(IDC_LIST));
        ClickRow(list, 0);
        ASSERT_TRUE(list.hasFocus());
        const int y = list.visualRect(list.model()->index(0, 0)).center().y();
        const QPoint inLabel(list.horizontalHeader()->sectionSize(0) - 5, y); // past the name's text
        const QPoint inCount(list.horizontalHeader()->sectionViewportPosition(1) + 3, y);
        const QColor base = list.palette().color(QPalette::Base);
        EXPECT_NE(list.viewport()->grab().toImage().pixelColor(inLabel), base);
        EXPECT_EQ(list.viewport()->grab().toImage().pixelColor(inCount), base);

        dialog.SetFocus(IDC_GROUPS);
        EXPECT_EQ(m_dlg.GetListCtrl(IDC_LIST).GetNextItem(-1, LVNI_SELECTED), 0); // still selected
        EXPECT_EQ(list.viewport()->grab().toImage().pixelColor(inLabel), base);
    });
}

} // namespace

// Texts of batch rows come from the program's records when asked, not from copies.
TEST_F(CListTest, RowsInsertedInOneBatchShowTheirRecordsTexts)
{
    static const CRecord BATCH[] = {{"z.batch", 40}, {"a.batch", 2}};
    CRecordTexts& texts = m_texts;
    QTableView* pList = nullptr;
    int nRowInserts = 0;
    Run(m_dlg, [&](CQtDialog& dialog) {
        pList = static_cast<QTableView*>(dialog.GetControl(IDC_LIST));
        QObject::connect(pList->model(), &QAbstractItemModel::rowsInserted, [&] { ++nRowInserts; });
        CListCtrl list = m_dlg.GetListCtrl(IDC_LIST);
        const LPARAM data[] = {reinterpret_cast<LPARAM>(&BATCH[0]), reinterpret_cast<LPARAM>(&BATCH[1])};
        // A state row outside the batch is refused, and nothing goes in.
        ASSERT_EQ(list.InsertItems(1, data, 2, 2, LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED, texts), -1);
        EXPECT_EQ(nRowInserts, 0);
        // Between the first and the second row of the first batch; the second batch's second
        // row gets the state.
        ASSERT_EQ(list.InsertItems(1, data, 2, 1, LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED, texts), 1);
        EXPECT_EQ(nRowInserts, 1); // one insertion for the view, not one per row
        EXPECT_EQ(ShownRows(*pList), (std::vector<std::string>{"comp.lang.c 11", "z.batch 40", "a.batch 2",
                                                           "alt.test 3", "de.comp 3", "Comp.Upper 7",
                                                           "alt.test 1"}));
        EXPECT_GT(texts.m_nCalls, 0);
        EXPECT_EQ(list.GetItemText(2, 0), "a.batch");
        EXPECT_EQ(list.GetItemText(2, 1), "2");
        // Neither new row is selected; the focus moved to the second.
        EXPECT_EQ(list.GetNextItem(0, LVNI_SELECTED), -1);
        EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 2);

        // Sorting moves batch rows with their data.
        ClickHeader(*pList, 0);
        EXPECT_EQ(ShownRows(*pList), (std::vector<std::string>{"Comp.Upper 7", "a.batch 2", "alt.test 3",
                                                           "alt.test 1", "comp.lang.c 11", "de.comp 3",
                                                           "z.batch 40"}));
        EXPECT_EQ(list.GetItemData(6), data[0]);

        EXPECT_TRUE(list.DeleteAllItems());
        const int nCalls = texts.m_nCalls;
        QCoreApplication::processEvents();
        EXPECT_EQ(texts.m_nCalls, nCalls); // gone rows are never asked again
        EXPECT_EQ(list.InsertItems(0, nullptr, 0, 0, 0, 0, texts), 0);
        EXPECT_EQ(list.GetItemCount(), 0);
    });
}

// Fitting a column measures every row's text, asked of the program's records in one run,
// wherever the widest row lies.
TEST_F(CListTest, FittingAColumnMeasuresEveryRowsText)
{
    static const CRecord BATCH[] = {{"a.batch", 2}, {"b.batch", 1234567890}, {"c.batch", 5}};
    static const CRecord WIDER[] = {{"d.batch", -2147483647}};
    Run(m_dlg, [&](CQtDialog& dialog) {
        auto& view = static_cast<QTableView&>(*dialog.GetControl(IDC_LIST));
        CListCtrl list = m_dlg.GetListCtrl(IDC_LIST);
        const struct {
            std::vector<LPARAM> m_data; // a batch to insert first
            int m_nAt;
            int m_nWidestRow;
        } cases[] = {
            {DataOf(BATCH), 2, 3},  // a count amid the rows
            {DataOf(WIDER), 8, 8},  // a wider one in the last row
        };
        for (const auto& widest : cases) {
            ASSERT_EQ(list.InsertItems(widest.m_nAt, widest.m_data.data(), static_cast<int>(widest.m_data.size()),
                                       0, 0, 0, m_texts),
                      widest.m_nAt);
            ASSERT_TRUE(list.SetColumnWidth(1, LVSCW_AUTOSIZE));
            // As wide as the view wants that cell, give or take the rounding of the sum.
            const int nNeeded = view.sizeHintForIndex(view.model()->index(widest.m_nWidestRow, 1)).width();
            EXPECT_GE(list.GetColumnWidth(1), nNeeded) << widest.m_nWidestRow;
            EXPECT_LE(list.GetColumnWidth(1), nNeeded + 1) << widest.m_nWidestRow;
        }
    });
}
