#pragma once

#include "hub/SimRecords.h"

#include <QWidget>

class ClampedText;
class IconButton;
class QLabel;

/// One runtime image in the runtimes panel: name, build and how many devices use it, size, and
/// its delete button (always disabled for a runtime the tool will not delete).
class SimRuntimeRow final : public QWidget
{
    Q_OBJECT
public:
    explicit SimRuntimeRow(QWidget *parent = nullptr);

    void set(const SimRuntime &runtime, bool busy);
    const SimRuntime &runtime() const { return m_runtime; }
    QString shownDetail() const;
    IconButton *deleteButton() const { return m_delete; }

signals:
    void deleteRequested(const SimRuntime &runtime);

private:
    SimRuntime m_runtime;
    ClampedText *m_name;
    ClampedText *m_detail;
    QLabel *m_size;
    IconButton *m_delete;
};
