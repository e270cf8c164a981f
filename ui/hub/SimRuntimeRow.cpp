/*
 * One runtime image shown as a row. set keeps a copy of the SimRuntime, writes its name, a build
 * line with how many devices use it, and its size, then sets the delete button's help text and
 * enabled state. A click emits the copy that was last set.
 */
#include "ui/hub/SimRuntimeRow.h"

#include "engine/ByteFormat.h"
#include "ui/kit/ClampedText.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/IconButton.h"
#include "ui/kit/Palette.h"
#include "ui/kit/TextLabel.h"
#include "ui/kit/Tr.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

SimRuntimeRow::SimRuntimeRow(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 3, 0, 3);
    row->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_name = new ClampedText(Fonts::system(13.5, QFont::DemiBold), Palette::text, 1, Qt::ElideRight, this);
    m_name->setObjectName(u"name"_s);
    m_detail = new ClampedText(Fonts::system(11.5), Palette::white(0.6), 1, Qt::ElideRight, this);
    m_detail->setObjectName(u"detail"_s);
    texts->addWidget(m_name);
    texts->addWidget(m_detail);
    row->addLayout(texts);
    row->addStretch(1);
    m_size = textLabel(Fonts::system(13, QFont::DemiBold), 1.0, this);
    m_size->setObjectName(u"size"_s);
    m_size->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_size);
    m_delete = new IconButton(u"trash"_s, u"Padam runtime"_s, this);
    m_delete->setObjectName(u"delete"_s);
    row->addWidget(m_delete);
    connect(m_delete, &QAbstractButton::clicked, this, [this] { emit deleteRequested(m_runtime); });
}

void SimRuntimeRow::set(const SimRuntime &runtime, bool busy)
{
    m_runtime = runtime;
    // The row is named by runtime id, the same key the page keeps runtime rows under.
    setObjectName(u"runtime:"_s + runtime.id);
    m_name->setText(Tr::text(runtime.name));
    // The line is built as one Malay source and translated whole; with 3 devices it ends in "3
    // peranti menggunakannya".
    m_detail->setText(Tr::text(u"Build "_s + runtime.build + u" · "_s + QString::number(runtime.devices)
                               + u" peranti menggunakannya"_s));
    const QString size = Tr::text(formatBytes(runtime.size));
    if (m_size->text() != size)
        m_size->setText(size);
    // A runtime that cannot be deleted keeps its button disabled at all times, with help text that
    // says so; for any other runtime, only busy disables the button.
    m_delete->setHelp(runtime.deletable ? u"Padam runtime"_s : u"Runtime ini tak boleh dipadam"_s);
    m_delete->setEnabled(runtime.deletable && !busy);
}

QString SimRuntimeRow::shownDetail() const
{
    return m_detail->text();
}
