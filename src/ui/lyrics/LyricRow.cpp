#include "LyricRow.h"

#include "CurrentLyric.h"
#include "core/Models.h"

#include <QHBoxLayout>

LyricRow::LyricRow(Models& models, QWidget* parent)
    : QWidget(parent), m_line(new CurrentLyric(models.lyrics, models.music, fontSize, Qt::white, this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(int(sidePadding), 0, int(sidePadding), 0);
    layout->setSpacing(0);
    layout->addWidget(m_line);
    setFixedHeight(int(rowHeight));
}
