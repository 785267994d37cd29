#pragma once
// Small builders the supplier and merge windows share: a named entry field
// and a named button that Enter does not press by itself.

#include <QLineEdit>
#include <QPushButton>

namespace qm::catalogue {

inline QLineEdit* makeEdit(QWidget* parent, const char* name, int maxLength = 0)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength) e->setMaxLength(maxLength);
    return e;
}

inline QPushButton* makeButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

}  // namespace qm::catalogue
