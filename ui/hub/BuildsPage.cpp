/*
 * Keeps the builds page in step with the hub: a header with the app count, then exactly one of
 * three bodies (a loading spinner, a "no apps" notice or the scrolling list of cards). Hub changes
 * to the apps, the loading flag and the checklists, plus language changes, only request a refresh
 * through the coalescer, so a burst of them runs refresh once. Each refresh picks the body and
 * then syncs the cards. Cards are rebuilt only when the list of app folders differs; otherwise the
 * existing cards are updated in place. Which checklists are open is kept by folder in m_open, so
 * it survives a rebuild.
 */
#include "ui/hub/BuildsPage.h"

#include "engine/Lang.h"
#include "hub/HubState.h"
#include "ui/Pages.h"
#include "ui/hub/BuildCard.h"
#include "ui/hub/PageStates.h"
#include "ui/hub/ScrollColumn.h"
#include "ui/kit/Palette.h"
#include "ui/kit/SectionHeader.h"

#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

BuildsPage::BuildsPage(const PageEnv &env, QWidget *parent)
    : QWidget(parent)
    , m_hub(env.hub)
    , m_refresh(this, [this] { refresh(); })
{
    setObjectName(u"buildsPage"_s);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    m_header = new SectionHeader(u"shippingbox.fill"_s, u"Build dan release"_s,
                                 u"Versi dan nombor build setiap app, status CI dan senarai semak sebelum submit."_s,
                                 Palette::themeGlow(Theme::builds()), std::nullopt, std::nullopt, this);
    m_header->setObjectName(u"header"_s);
    page->addWidget(m_header);

    m_loading = PageStates::loading(u"Mencari app dalam projek kau"_s, this);
    m_loading->setObjectName(u"loadingApps"_s);
    page->addWidget(m_loading, 1);

    m_empty = PageStates::notice(u"Tiada app dijumpai."_s, this);
    m_empty->setObjectName(u"noApps"_s);
    page->addWidget(m_empty, 1);

    m_scroll = new ScrollColumn(10, this);
    m_scroll->setObjectName(u"appList"_s);
    page->addWidget(m_scroll, 1);

    for (auto changed : {&HubState::appsChanged, &HubState::loadingChanged, &HubState::checklistsChanged})
        connect(&m_hub, changed, this, [this] { m_refresh.request(); });
    connect(&Lang::shared(), &Lang::codeChanged, this, [this] { m_refresh.request(); });
    // The first refresh runs directly, so the page is correct before any hub signal arrives.
    refresh();
}

BuildsPage::Content BuildsPage::content() const
{
    // Loading is shown only while there is nothing else to show. With loadingApps true and 3 apps
    // already known, the page stays on Cards.
    if (m_hub.loadingApps() && m_hub.apps().isEmpty())
        return Content::Loading;
    return m_hub.apps().isEmpty() ? Content::Empty : Content::Cards;
}

void BuildsPage::refresh()
{
    const qsizetype count = m_hub.apps().size();
    // For example, 3 apps give the trailing "3 app", and no apps clear the trailing text.
    m_header->setTrailing(count > 0 ? std::optional(u"%1 app"_s.arg(count)) : std::nullopt);
    const Content shown = content();
    m_loading->setVisible(shown == Content::Loading);
    m_empty->setVisible(shown == Content::Empty);
    m_scroll->setVisible(shown == Content::Cards);
    syncCards();
    emit refreshed();
}

void BuildsPage::syncCards()
{
    const QList<BuildApp> &apps = m_hub.apps();
    // Cards match only if the same folders are in the same order; a reorder, an added or removed
    // app, or a changed folder rebuilds every card.
    bool same = m_cards.size() == apps.size();
    for (qsizetype i = 0; same && i < apps.size(); ++i)
        same = m_cards.at(i)->app().dir == apps.at(i).dir;
    if (!same) {
        // Refreshes run queued, never inside a card's own click, so the old cards can go now.
        for (BuildCard *card : std::as_const(m_cards))
            card->deleteLater();
        m_cards.clear();
        for (const BuildApp &app : apps) {
            auto *card = new BuildCard(m_hub, app, m_scroll->widget());
            // The open state comes from m_open, keyed by folder, so a card rebuilt for the same
            // app opens as it was.
            card->setExpanded(m_open.contains(app.dir));
            // Each press flips this folder's membership in m_open and then applies the flip to the
            // card, so the set and the card never disagree.
            connect(card, &BuildCard::expandToggled, this, [this, card] {
                const QString dir = card->app().dir;
                const bool open = !m_open.contains(dir);
                if (open)
                    m_open.insert(dir);
                else
                    m_open.remove(dir);
                card->setExpanded(open);
            });
            m_scroll->append(card);
            m_cards.append(card);
        }
        return;
    }
    // With the same folders, the widgets are kept and only their facts and checklist flags are
    // read again; a checklistsChanged burst lands here.
    for (qsizetype i = 0; i < apps.size(); ++i) {
        m_cards.at(i)->setApp(apps.at(i));
        m_cards.at(i)->refreshChecks();
    }
}
