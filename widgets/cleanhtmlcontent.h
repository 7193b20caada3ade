#ifndef CLEANHTMLCONTENT_H
#define CLEANHTMLCONTENT_H

#include <QString>

// Removes every tag except sub, sup and br; text, entities and a lone '<' are left as they are.
// A kept tag is one that closes before any other '<', so that the result holds no
// other tag and filtering it again changes nothing.
QString cleanHtmlContent(const QString& html);

#endif // CLEANHTMLCONTENT_H
