#pragma once

#include <QString>
#include <string>
#include <vector>

namespace nimbrel {

// The designer's preview lines as QTextBrowser reads them. Browsers skip a
// style declaration with an empty value ("background-color: #") and take a
// colour attribute without "#"; Qt's reader drops the whole style or the
// colour instead. So empty declarations are left out and bare RRGGBB colour
// attributes get their "#"; nothing else changes.
QString ViewerHtml(const std::vector<std::string>& lines);

} // namespace nimbrel
