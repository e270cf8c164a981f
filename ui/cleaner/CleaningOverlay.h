#pragma once

#include "ui/kit/Coalesced.h"

#include <QWidget>

class AppState;

/// Dims the whole window while a clean-up runs and shows its progress in a card: the title, a
/// bar for the share done and the item being cleaned. It takes the pointer, so the page under
/// it cannot start anything meanwhile.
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

private:
    AppState &m_state;
    Coalesced m_refresh;
};
