/*
 * Tests CheckableItemComboBox, a combo box whose entries carry check states and values, and the
 * network interface chooser that fills it. The caption lists the values of the checked entries
 * joined by ", ", and get_selected_network_interfaces reads the same values back. A press in the
 * open popup toggles an entry and leaves the popup open, while a press on the caption announces
 * the popup and then opens it. The last test gives load_network_interfaces hand-built interface
 * facts and checks which interfaces are listed, their tooltips, and which stored names end up
 * checked.
 */
#include "settings_dialog/CheckableItemComboBox.h"
#include "settings_dialog/NetworkInterfaceChoice.h"

#include "tests/support/QtPrinters.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QStandardItem* item(CheckableItemComboBox& box, int row)
{
    // The box keeps its entries in a QStandardItemModel, so each item's check state can be read
    // directly.
    return qobject_cast<QStandardItemModel*>(box.model())->item(row);
}

TEST(CheckableItemComboBox, ShowsAndReadsBackTheValuesOfTheCheckedEntries)
{
    struct Case
    {
        Qt::CheckState one, two, three;
        QString caption;
    } const cases[] = {{Qt::Unchecked, Qt::Unchecked, Qt::Unchecked, ""},
                       {Qt::Checked, Qt::Unchecked, Qt::Checked, "one, three"},
                       {Qt::PartiallyChecked, Qt::Checked, Qt::Unchecked, "two"}};
    // A partially checked entry counts as unchecked, so the third case shows only "two".
    for (auto const& c : cases) {
        CheckableItemComboBox box;
        // The same text twice: the values tell them apart.
        box.addCheckItem("Same", "one", c.one);
        box.addCheckItem("Same", "two", c.two);
        auto* const third = box.addCheckItem("Third", "three", c.three);
        EXPECT_EQ(box.lineEdit()->text(), c.caption);
        EXPECT_EQ(get_selected_network_interfaces(&box),
                  c.caption.isEmpty() ? QStringList{} : c.caption.split(", "));
        // Entries are checkable and enabled but not selectable.
        EXPECT_EQ(third->flags(), Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        EXPECT_EQ(box.count(), 3);
    }
}

TEST(CheckableItemComboBox, APressInTheOpenListTogglesAnEntryAndTheListStaysOpen)
{
    CheckableItemComboBox box;
    box.addCheckItem("A", "a", Qt::Checked);
    box.addCheckItem("B", "b", Qt::PartiallyChecked);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    box.showPopup();
    auto* const view = box.view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));

    // A real press and release on A turns Checked into Unchecked; the caption empties because B is
    // only partially checked.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(box.model()->index(0, 0)).center());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {},
                        view->visualRect(box.model()->index(0, 0)).center());
    EXPECT_EQ(item(box, 0)->data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(box.lineEdit()->text(), "");
    // The pressed signal alone also toggles an entry, and a partially checked entry becomes
    // Checked.
    emit view->pressed(box.model()->index(1, 0));
    EXPECT_EQ(item(box, 1)->data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(box.lineEdit()->text(), "b");
    EXPECT_TRUE(view->isVisible());
    box.hidePopup();
}

TEST(CheckableItemComboBox, APressOnTheCaptionOpensTheListAfterAnnouncingIt)
{
    CheckableItemComboBox box;
    box.addCheckItem("A", "alpha", Qt::Checked);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // Starts true, so the check fails unless the signal fires while the popup is still hidden.
    bool open_when_announced = true;
    QObject::connect(&box, &LazyFillComboBox::about_to_show_popup,
                     [&] { open_when_announced = box.view()->isVisible(); });
    QSignalSpy hidden{&box, &LazyFillComboBox::popup_hidden};

    QTest::mousePress(box.lineEdit(), Qt::LeftButton, {}, QPoint{3, 3});
    EXPECT_FALSE(open_when_announced);
    EXPECT_TRUE(box.view()->isVisible());
    box.hidePopup();
    EXPECT_EQ(hidden.count(), 1);

    // Nothing in the caption stays selected.
    box.lineEdit()->selectAll();
    EXPECT_FALSE(box.lineEdit()->hasSelectedText());
}

NetworkInterfaceFacts interface(QString name, QNetworkInterface::InterfaceFlags flags,
                                QString hw = {}, QList<QPair<QString, int>> addresses = {})
{
    // Every interface gets index 7 and a readable name derived from its name.
    return {name, name + " readable", 7, hw, flags, addresses};
}

TEST(NetworkInterfaceChoice, ListsTheUsableInterfacesCheckedByName)
{
    using N = QNetworkInterface;
    // An interface is listed only when it is both up and able to multicast, so down0 and nomc0 are
    // left out.
    auto const usable = N::IsUp | N::CanMulticast;
    QList<NetworkInterfaceFacts> const interfaces{
        interface("lo", usable | N::IsLoopBack, "", {{"127.0.0.1", 8}}),
        interface("eth0", usable, "00:11:22:33:44:55", {{"192.168.1.2", 24}, {"fe80::1", 64}}),
        interface("down0", N::CanMulticast), interface("nomc0", N::IsUp)};

    CheckableItemComboBox box;
    load_network_interfaces(&box, interfaces, {});
    ASSERT_EQ(box.count(), 2);
    EXPECT_EQ(box.itemText(1), "eth0 readable");
    // With no stored names, lo is the one checked.
    EXPECT_EQ(get_selected_network_interfaces(&box), QStringList{"lo"});
    EXPECT_EQ(box.itemData(0, Qt::ToolTipRole).toString(),
              "name(index): lo(7) - Up\naddresses:\n  ip: 127.0.0.1/8");
    EXPECT_EQ(box.itemData(1, Qt::ToolTipRole).toString(),
              "name(index): eth0(7) - Up\nhw: 00:11:22:33:44:55\naddresses:\n"
              "  ip: 192.168.1.2/24\n  ip: fe80::1/64");

    // Stored names that are down, gone or in another letter case are dropped.
    load_network_interfaces(&box, interfaces, {"ETH0", "down0", "gone", "eth0"});
    EXPECT_EQ(box.count(), 2);
    EXPECT_EQ(get_selected_network_interfaces(&box), QStringList{"eth0"});
    // A stored list whose only name has the wrong case checks nothing; lo is checked only when the
    // stored list is empty.
    load_network_interfaces(&box, interfaces, {"ETH0"});
    EXPECT_EQ(get_selected_network_interfaces(&box), QStringList{});
}

} // namespace
