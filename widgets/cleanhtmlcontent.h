#ifndef CLEANHTMLCONTENT_H
#define CLEANHTMLCONTENT_H

#include <QString>

// Removes every tag except sub, sup and br; text, entities and a lone '<' are left as they are.
QString cleanHtmlContent(const QString& html);

#endif // CLEANHTMLCONTENT_H
