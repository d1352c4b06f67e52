#include "numbered_documents.h"

#include "base/answer.h"
#include "settings.h"

namespace {

// The counter saved after a document was stored. A store that can't be written doesn't undo the
// document, and the next number comes from what is on file anyway.
void noteNumbersGiven(AppSettings &settings, qint64 next)
{
    try {
        settings.numbersGiven(next);
    } catch (const std::exception &e) {
        qWarning("The document counter was not saved: %s", e.what());
    }
}

} // namespace

LoyaltyRules loyaltyRulesOf(const AppSettings &settings)
{
    return LoyaltyRules{settings.loyaltyMode, settings.loyaltyPointsPerCurrency, settings.punchCardTarget};
}

QFuture<NumberedDocument> insertNumbered(AppDb &db, AppSettings &settings, const Invoice &doc, OptId closeTab)
{
    return answerThen(db.insertNumbered(doc, settings.numbering(), loyaltyRulesOf(settings), closeTab),
                      &settings, [&settings](const NumberedDocument &done) {
                          noteNumbersGiven(settings, done.nextCounter);
                          return done;
                      });
}

QFuture<NumberedExchange> insertNumberedExchange(AppDb &db, AppSettings &settings, const Invoice &returned,
                                                 const Invoice &replacement)
{
    return answerThen(
        db.insertNumberedExchange(returned, replacement, settings.numbering(), loyaltyRulesOf(settings)),
        &settings, [&settings](const NumberedExchange &done) {
            noteNumbersGiven(settings, done.nextCounter);
            return done;
        });
}
