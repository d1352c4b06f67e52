#pragma once

#include <QList>
#include <QString>

// The reason codes stored with return documents.
namespace ReturnReason {
inline const QString Defective = QStringLiteral("defective");
inline const QString WrongItem = QStringLiteral("wrong_item");
inline const QString CustomerChangedMind = QStringLiteral("customer_changed_mind");
inline const QString Other = QStringLiteral("other");
} // namespace ReturnReason

// A return reason with the key of its interface text.
struct ReturnReasonEntry
{
    QString code;
    QString labelKey;
};

// The reasons in the order the return editor offers them.
const QList<ReturnReasonEntry> &returnReasons();

// The interface text of a reason code; an unknown or empty code reads as "other".
QString returnReasonLabel(const QString &code);
