#pragma once

#include <QWidget>

/// A message in the middle of a page, centred, 8 apart: a large symbol (40 points at 0.9), a
/// title (20 points, bold, rounded) and one line of text (13 points at 0.7). Title and text are
/// Malay sources, shown translated, following the interface language by themselves.
class MessageBlock final : public QWidget
{
    Q_OBJECT
public:
    /// `icon` is a symbol name (see Icons).
    MessageBlock(const QString &icon, const QString &title, const QString &text, QWidget *parent = nullptr);
};
