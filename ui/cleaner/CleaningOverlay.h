#pragma once

#include "ui/kit/Coalesced.h"

#include <QPointer>
#include <QWidget>

class AppState;

/// Dims the whole window while a clean-up runs and shows its progress in a card: the title, a
/// bar for the share done and the item being cleaned. While it shows, nothing beneath it (its
/// parent's other children) takes input: it covers them from the pointer, holds the keyboard
/// focus itself, and refuses keys, shortcuts and menus on their way to any widget beneath. The
/// focus goes back where it was when it hides.
class CleaningOverlay final : public QWidget
{
    Q_OBJECT
public:
    explicit CleaningOverlay(AppState &state, QWidget *parent = nullptr);

    /// The item line as drawn: shortened in the middle to the card's width.
    QString labelShown() const;
    /// `label` shortened in the middle to fit the card, keeping its beginning and end.
    static QString elided(const QString &label);
    /// The card's rectangle within the overlay.
    QRectF card() const;

public slots:
    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    bool isBeneath(const QObject *object) const;
    void takeFocus();

    AppState &m_state;
    Coalesced m_refresh;
    QPointer<QWidget> m_focusBefore;
    QMetaObject::Connection m_focusGuard;
};
