#pragma once

#include "ui/kit/Coalesced.h"

#include <QList>
#include <QSet>
#include <QWidget>

class BuildCard;
class HubState;
class ScrollColumn;
class SectionHeader;
struct PageEnv;

/// The builds page: one card per app project the hub found, with its CI run, figures and
/// release checklist; a spinner while the first app scan runs and a line when there are none.
/// It loads nothing itself: the hub's loads fill it.
class BuildsPage final : public QWidget
{
    Q_OBJECT
public:
    explicit BuildsPage(const PageEnv &env, QWidget *parent = nullptr);

    /// What the page shows under its header.
    enum class Content { Loading, Empty, Cards };
    Content content() const;
    const QList<BuildCard *> &cards() const { return m_cards; }

    /// State to widgets; idempotent. Runs queued, once per burst of hub changes.
    void refresh();

signals:
    /// A refresh has been applied (tests and the screenshot tour wait on it).
    void refreshed();

private:
    void syncCards();

    HubState &m_hub;
    Coalesced m_refresh;
    QSet<QString> m_open;   // folders of the apps whose checklist is open

    SectionHeader *m_header;
    QWidget *m_loading;
    QWidget *m_empty;
    ScrollColumn *m_scroll;
    QList<BuildCard *> m_cards;
};
