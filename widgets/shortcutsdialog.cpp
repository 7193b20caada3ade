#include "widgets/shortcutsdialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
struct Placed
{
    QAction* action;
    QString place;
};

// A menu's title as it shows, without the mark of its mnemonic.
QString shownTitle(const QMenu* menu)
{
    return menu->menuAction()->iconText();
}

void collectMenu(const QMenu* menu, const QString& place, QList<Placed>* placed)
{
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        if (const QMenu* submenu = action->menu())
            collectMenu(submenu, place + QStringLiteral(" > ") + shownTitle(submenu), placed);
        else
            placed->append({action, place});
    }
}

// Every action of the window once, where the user finds it first: the menus
// in their order, then the tool bars, then actions the window holds
// elsewhere.
QList<Placed> placedActions(const QMainWindow* window)
{
    QList<Placed> placed;
    if (const QMenuBar* bar = window->menuBar()) {
        const QList<QAction*> menus = bar->actions();
        for (const QAction* menuAction : menus) {
            if (const QMenu* menu = menuAction->menu())
                collectMenu(menu, shownTitle(menu), &placed);
        }
    }
    const QList<QToolBar*> toolBars = window->findChildren<QToolBar*>();
    for (const QToolBar* toolBar : toolBars) {
        const QList<QAction*> actions = toolBar->actions();
        for (QAction* action : actions)
            placed.append({action, ShortcutsDialog::tr("Tool bar")});
    }
    QList<QAction*> others = window->actions();
    others += window->findChildren<QAction*>(Qt::FindDirectChildrenOnly);
    for (QAction* action : others)
        placed.append({action, ShortcutsDialog::tr("Window")});

    QSet<const QAction*> seen;
    QList<Placed> once;
    for (const Placed& entry : placed) {
        if (!entry.action->isSeparator() && !entry.action->shortcuts().isEmpty() &&
            !seen.contains(entry.action)) {
            seen.insert(entry.action);
            once.append(entry);
        }
    }
    return once;
}

QString shortcutText(const QAction* action)
{
    QStringList keys;
    const QList<QKeySequence> shortcuts = action->shortcuts();
    for (const QKeySequence& shortcut : shortcuts)
        keys.append(shortcut.toString(QKeySequence::NativeText));
    return keys.join(QStringLiteral(", "));
}

QTableWidgetItem* cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}
} // namespace

ShortcutsDialog::ShortcutsDialog(const QMainWindow* window, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("keyboardShortcuts"));
    setWindowTitle(tr("Keyboard shortcuts"));

    const QList<Placed> placed = placedActions(window);
    auto* table = new QTableWidget(int(placed.size()), 3, this);
    table->setObjectName(QStringLiteral("shortcutTable"));
    table->setHorizontalHeaderLabels({tr("Menu"), tr("Command"), tr("Shortcut")});
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int row = 0; row < placed.size(); ++row) {
        const Placed& entry = placed.at(row);
        // The icon text is the text without its mnemonic mark, or a fixed
        // name given by an action whose text changes ("Undo Normalize").
        table->setItem(row, 0, cell(entry.place));
        table->setItem(row, 1, cell(entry.action->iconText()));
        table->setItem(row, 2, cell(shortcutText(entry.action)));
    }
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    table->horizontalHeader()->setStretchLastSection(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table);
    layout->addWidget(buttons);
    resize(520, 480);
}
