#pragma once

#include "ui/Coalesced.h"
#include "ui/Pages.h"

#include <QWidget>

class PillButton;
class QLabel;
class ScanProgress;
class SectionHeader;

/// The stand-in for a section whose page has not arrived yet: the section's header, with the
/// overview's scan and clean buttons and a category's Clean button, so that the window can be
/// navigated and used end to end. Each section's real page replaces it in Pages.cpp.
class PlaceholderPage final : public QWidget
{
    Q_OBJECT
public:
    PlaceholderPage(const PageEnv &env, const Selection &selection, QWidget *parent = nullptr);

    const Selection &selection() const { return m_selection; }
    /// The section's title, a Malay source.
    QString title() const;

public slots:
    void refresh();

private:
    PageEnv m_env;
    Selection m_selection;
    SectionHeader *m_header;
    PillButton *m_scan = nullptr;
    PillButton *m_clean = nullptr;
    QLabel *m_count = nullptr;
    ScanProgress *m_progress = nullptr;
    Coalesced m_refresh;
};
