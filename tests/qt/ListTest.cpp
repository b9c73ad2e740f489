// The list control in report view: header clicks reach the program, which sorts with its
// comparator; rows keep their data and states through a sort; several rows can be selected;
// the keys move along the rows; the selection shows only while the list has the focus; a
// fitted column measures every row.
#include "QtTestSupport.h"

#include <cstring>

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

int CompareByColumn(std::intptr_t nData1, std::intptr_t nData2, std::intptr_t nColumn)
{
    const CRecord& r1 = *reinterpret_cast<const CRecord*>(nData1);
    const CRecord& r2 = *reinterpret_cast<const CRecord*>(nData2);
    if (nColumn == 0)
        return std::strcmp(r1.m_pszName, r2.m_pszName);
    return r1.m_nCount < r2.m_nCount ? -1 : r1.m_nCount > r2.m_nCount ? 1 : 0;
}

void FillList(CRecordingDlg& dlg)
{
    CListCtrl list = dlg.GetListCtrl(IDC_LIST);
    list.InsertColumn(0, "Group", LVCFMT_LEFT, 200, 0);
    list.InsertColumn(1, "Count", LVCFMT_RIGHT, 60, 1);
    for (int i = 0; i < static_cast<int>(std::size(RECORDS)); ++i) {
        const UINT nState = i == 0 ? LVIS_SELECTED | LVIS_FOCUSED : 0;
        const int nRow = list.InsertItem(LVIF_PARAM | LVIF_STATE, i, {}, nState,
                                         LVIS_SELECTED | LVIS_FOCUSED, 0,
                                         reinterpret_cast<LPARAM>(&RECORDS[i]));
        list.SetItemText(nRow, 0, RECORDS[i].m_pszName);
        list.SetItemText(nRow, 1, std::to_string(RECORDS[i].m_nCount));
    }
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
        m_dlg.m_fnInit = FillList;
        m_dlg.m_fnColumnClick = [](CRecordingDlg& dlg, int nColumn) {
            dlg.GetListCtrl(IDC_LIST).SortItems(CompareByColumn, nColumn);
        };
    }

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

TEST_F(CListTest, RowsThatCompareEqualKeepTheirOrder)
{
    // Enough rows that an unstable sort would reorder them.
    std::vector<CRecord> records(100, CRecord{"same", 1});
    m_dlg.m_fnInit = [&records](CRecordingDlg& dlg) {
        CListCtrl list = dlg.GetListCtrl(IDC_LIST);
        list.InsertColumn(0, "Group", LVCFMT_LEFT, 200, 0);
        for (std::size_t i = 0; i < records.size(); ++i)
            list.InsertItem(LVIF_PARAM, static_cast<int>(i), {}, 0, 0, 0,
                            reinterpret_cast<LPARAM>(&records[i]));
    };
    Run(m_dlg, [&](CQtDialog& dialog) {
        ClickHeader(static_cast<QTableView&>(*dialog.GetControl(IDC_LIST)), 0);
        CListCtrl list = m_dlg.GetListCtrl(IDC_LIST);
        for (std::size_t i = 0; i < records.size(); ++i)
            ASSERT_EQ(list.GetItemData(static_cast<int>(i)), reinterpret_cast<LPARAM>(&records[i])) << i;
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
        EXPECT_EQ(ctrl.GetItemState(3, LVIS_FOCUSED | LVIS_SELECTED), UINT(LVIS_FOCUSED | LVIS_SELECTED));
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

TEST_F(CListTest, RowsInsertedInOneBatchShowTheirRecordsTexts)
{
    static const CRecord BATCH[] = {{"z.batch", 40}, {"a.batch", 2}};
    CRecordTexts texts;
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
        // Between the first and the second of the rows inserted one by one; the batch's
        // second row gets the state.
        ASSERT_EQ(list.InsertItems(1, data, 2, 1, LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED, texts), 1);
        EXPECT_EQ(nRowInserts, 1); // one insertion for the view, not one per row
        EXPECT_EQ(ShownRows(*pList), (std::vector<std::string>{"comp.lang.c 11", "z.batch 40", "a.batch 2",
                                                           "alt.test 3", "de.comp 3", "Comp.Upper 7",
                                                           "alt.test 1"}));
        EXPECT_GT(texts.m_nCalls, 0);
        EXPECT_EQ(list.GetItemText(2, 0), "a.batch");
        EXPECT_EQ(list.GetItemState(1, LVIS_SELECTED | LVIS_FOCUSED), 0u);
        EXPECT_EQ(list.GetItemState(2, LVIS_SELECTED | LVIS_FOCUSED), UINT(LVIS_FOCUSED));
        EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 2); // the focus moved to the batch

        // A text of its own replaces the record's for that cell only.
        EXPECT_TRUE(list.SetItemText(2, 1, "changed"));
        EXPECT_EQ(list.GetItemText(2, 0), "a.batch");
        EXPECT_EQ(list.GetItemText(2, 1), "changed");

        // Sorting moves batch rows with their data.
        ClickHeader(*pList, 0);
        EXPECT_EQ(ShownRows(*pList), (std::vector<std::string>{"Comp.Upper 7", "a.batch changed", "alt.test 3",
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

// Fitting a column measures every row's text: rows with texts of their own as well as rows
// whose texts come from the program's records, in runs between them.
TEST_F(CListTest, FittingAColumnMeasuresEveryRowsText)
{
    static const CRecord BATCH[] = {{"a.batch", 2}, {"b.batch", 1234567890}, {"c.batch", 5}};
    CRecordTexts texts;
    Run(m_dlg, [&](CQtDialog& dialog) {
        auto& view = static_cast<QTableView&>(*dialog.GetControl(IDC_LIST));
        CListCtrl list = m_dlg.GetListCtrl(IDC_LIST);
        const LPARAM data[] = {reinterpret_cast<LPARAM>(&BATCH[0]), reinterpret_cast<LPARAM>(&BATCH[1]),
                               reinterpret_cast<LPARAM>(&BATCH[2])};
        ASSERT_EQ(list.InsertItems(2, data, 3, 0, 0, 0, texts), 2);
        const struct {
            int m_nWidestRow;
            const char* m_pszOwnText; // given to that row first, or null
        } cases[] = {
            {3, nullptr},          // a record's count, between rows of their own texts
            {4, "12345678901234"}, // a text of its own inside the batch, wider still
        };
        for (const auto& widest : cases) {
            if (widest.m_pszOwnText != nullptr)
                ASSERT_TRUE(list.SetItemText(widest.m_nWidestRow, 1, widest.m_pszOwnText));
            ASSERT_TRUE(list.SetColumnWidth(1, LVSCW_AUTOSIZE));
            // As wide as the view wants that cell, give or take the rounding of the sum.
            const int nNeeded = view.sizeHintForIndex(view.model()->index(widest.m_nWidestRow, 1)).width();
            EXPECT_GE(list.GetColumnWidth(1), nNeeded) << widest.m_nWidestRow;
            EXPECT_LE(list.GetColumnWidth(1), nNeeded + 1) << widest.m_nWidestRow;
        }
    });
}
