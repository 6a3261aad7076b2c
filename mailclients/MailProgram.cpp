#include "mailclients/MailProgram.h"

#include "mailclients/ThunderbirdImport.h"

namespace nimbrel {

MailImportOutcome MailProgBoxChange(AppContext& ctx, std::int32_t position, const MailImportForm& form,
                                    const OutlookExpressPorts& outlookExpress) {
    switch (static_cast<MailProgram>(position)) {
    case MailProgram::OutlookExpress:
        return ImportToOutlookExpress(ctx, form, outlookExpress);
    case MailProgram::Thunderbird:
        return ImportToThunderbird(ctx, form);
    case MailProgram::Other:
        break;
    }
    return MailImportOutcome::NoImport;
}

} // namespace nimbrel
