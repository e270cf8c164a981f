#pragma once

#include "ui/kit/DrawnButton.h"

#include <QStringList>

class QActionGroup;
class QMenu;

/// A pop-up picker of one entry out of a list, drawn like the pages' other menus: the chosen
/// entry, cut in the middle when it does not fit, and a chevron, at a fixed width. Entries are
/// shown translated but stand for themselves: picking one reports the entry as given, so a
/// Malay entry stays Malay whatever the interface language.
class PickerButton final : public DrawnButton
{
    Q_OBJECT
public:
    PickerButton(int width, QWidget *parent = nullptr);

    QStringList entries() const { return m_entries; }
    /// Replaces the entries; the current value stays even when no entry matches it.
    void setEntries(const QStringList &entries);
    QString current() const { return m_current; }
    void setCurrent(const QString &value);
    /// The menu of entries (tests trigger its actions).
    QMenu *menu() const { return m_menu; }
    /// The text drawn now, before eliding.
    QString shownText() const;

    QSize sizeHint() const override;

signals:
    /// The user chose `value` from the menu.
    void picked(const QString &value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildMenu();
    void markCurrent();

    QMenu *m_menu;
    QActionGroup *m_group;
    QStringList m_entries;
    QString m_current;
};
