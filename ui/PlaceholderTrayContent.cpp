/*
 * Builds a tray panel 330 pixels wide: a sparkles mark and the name on the first row, an open
 * button and a quit button on the second. The PageEnv it receives is not used. The open button
 * calls the given callback, and the quit button ends the application.
 */
#include "ui/PlaceholderTrayContent.h"

#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/Palette.h"
#include "ui/TextLabel.h"
#include "ui/Tr.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

PlaceholderTrayContent::PlaceholderTrayContent(const PageEnv &, std::function<void()> openWindow, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"trayContent"_s);
    setFixedWidth(330);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *mark = new QLabel(this);
    mark->setPixmap(Icons::pixmap(u"sparkles"_s, 16, Palette::text, devicePixelRatioF()));
    header->addWidget(mark);
    auto *name = textLabel(Fonts::rounded(14, QFont::Bold), 1.0, this);
    name->setText(u"Tidra"_s);
    header->addWidget(name);
    header->addStretch(1);
    column->addLayout(header);

    auto *buttons = new QHBoxLayout;
    auto *open = Tr::button(u"Buka Tidra"_s, this);
    open->setObjectName(u"openButton"_s);
    auto *quit = Tr::button(u"Keluar"_s, this);
    quit->setObjectName(u"quitButton"_s);
    buttons->addWidget(open);
    buttons->addStretch(1);
    buttons->addWidget(quit);
    column->addLayout(buttons);

    // The callback is moved into the lambda; an empty std::function is checked, so without one the
    // button does nothing.
    connect(open, &QPushButton::clicked, this, [openWindow = std::move(openWindow)] {
        if (openWindow)
            openWindow();
    });
    // Queued, so the click handler finishes before QCoreApplication::quit runs.
    connect(quit, &QPushButton::clicked, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}
