/*
 * Checks the interface text table behind L10n: its languages, the set and order of its keys, that
 * every text is filled and trimmed, and how lookups fall back. Only one text may carry a
 * placeholder. lookup reads one language's row directly and returns a null string on a miss. t
 * uses the language chosen with setLanguage, falling back to English and then to the key itself.
 * Because that chosen language is shared by every caller of t, the fixture restores English after
 * each test. One test ties the table to permissionKeys from the data models, whose names become
 * table keys only at run time.
 */
#include "text/l10n.h"
#include "data/models.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Every test leaves the interface in English, as the program starts.
class L10nTest : public ::testing::Test
{
protected:
    // Runs even after a failed expectation, so a test that stops midway still hands English to the
    // next.
    void TearDown() override { L10n::setLanguage(QStringLiteral("en")); }
};

TEST_F(L10nTest, TableHasEveryKeyOnceInThreeLanguages)
{
    // The order is pinned as well as the set: English first, then Italian, then Bengali.
    EXPECT_EQ(L10n::languages(),
              (QStringList{QStringLiteral("en"), QStringLiteral("it"), QStringLiteral("bn")}));
    // The 385 keys of the interface, in table order; keys added later go after them.
    const QStringList expected =
        QStringLiteral(
            "navInvoices navItems navCustomers navSettings newInvoice editInvoice invoice receipt date "
            "customer walkingCustomer quickAddCustomer change name phone email address allOptional "
            "dialCodeShort save cancel delete search newItemRow pickFromList itemName qty price inventory "
            "inventoryHint reorderAt reorderAtHint lowStock notTracked stock subtotal discount tax "
            "taxPercent "
            "total sharePdf printDoc deleteInvoiceQ deleteItemQ deleteCustomerQ noInvoices noItems "
            "noCustomers addItem editItem addCustomer editCustomer businessProfile businessCountry "
            "businessType businessTypeRetail businessTypeRestaurant businessName taxId currencySymbol "
            "language defaultDialCode invoicePrefix nextNumber saved billTo thankYou needOneLine filter "
            "filterByDate filterByItem clearFilters dateFrom dateTo allDates allItems chooseLogo removeLogo "
            "printerSettings network usb bluetooth host port windowsPrinter comPort paperWidth "
            "autoOpenDrawer "
            "testPrint openDrawer kitchenPrinter kotEnabled kotEnabledHint kitchenOrderTicket kotPrintFailed "
            "refresh noneFound printSucceeded printFailed printReceipt barcode scanBarcode barcodeNotFound "
            "enterPin unlock wrongPin newPin confirmPin pinTooShort pinMismatch security dashboard today "
            "thisWeek thisMonth bestSellers revenueByCustomer paymentSettings eInvoicing eInvoicingScopeNote "
            "countryDependentNote iban bic sdiCode pec paymentQr showPaymentQr bkashNumber nagadNumber "
            "paymentLink exportEInvoice peppolUbl fatturaPa eInvoiceNeedsRealCustomer eInvoiceSaved vatRate "
            "reverseCharge reverseChargeDetected reverseChargeHint customerVatId validateVatId viesValid "
            "viesInvalid viesUnreachable exportMushak businessBin mushakScopeNote vatCollected "
            "vatCollectedNote vatDefaultRate vatCustomRate vatCustomRateValue choosePhoto removePhoto unit "
            "manageVariants variants addVariant editVariant variantLabel noVariants notes edit quickSale "
            "editQuickSale noQuickSaleItems customerDisplay customerDisplayHint tip amountToCollect payment "
            "paymentMethod amount addPayment remainingToCollect paymentCash paymentCard paymentMobileWallet "
            "paymentGiftCard paymentOther returnRefund returnReason itemsToReturn alreadyReturned returnQty "
            "max refundPayment refundTotal nothingLeftToReturn returned exchange exchangeHint "
            "replacementItems paymentForReplacement customerOwes refundToCustomer evenExchange "
            "returnReasonDefective returnReasonWrongItem returnReasonChangedMind returnReasonOther "
            "cashReconciliation cashReconciliationNote reportPeriod custom loyaltyAndPromotions pointsEarned "
            "pointsRedeemed punchesEarned punchCardRedemptions loyaltyDiscountGiven promotionsUsed "
            "noLoyaltyActivity returnsAndCash returnsFiled totalRefunded cashVariance cashSessionsClosed "
            "openTill closeTill openingAmount expectedCash actualCountedAmount tillOpenSince "
            "requireCashSessionForSales history noSessionsYet open applyPromotion promotion promotions "
            "addPromotion editPromotion promoKind promoPercentOff promoFixedAmountOff promoBuy2Get1 off "
            "active inactive noPromotions loyaltyDiscount redeemPoints freeItemEarned redeemed "
            "loyaltyProgram "
            "loyaltyMode loyaltyModeNone loyaltyModePoints loyaltyModePunchcard loyaltyPointsPerCurrency "
            "loyaltyPointValueInCurrency punchCardTarget customerDetails contactInfo loyaltyBalance points "
            "punches addPoints adjustPoints pointsToAdd reasonOptional ledgerHistory noLedgerEntries "
            "purchaseHistory noPurchases kindEarnPoints kindRedeemPoints kindPunch kindRedeemPunchCard "
            "kindReturnReversal kindManualAdjustment changeDue appliesTo scheduled expired openTabs newTab "
            "tab tabName tabNameHint noOpenTabs openedAt saveTab cancelTab cancelTabQ floorPlan "
            "arrangeTables "
            "done noTablesYet tableFree manageTables addTable editTable tableName seats itemNotes "
            "itemNotesHint splitBill splitEvenly splitBySeat numberOfWays assignSeatsFirst giftCards "
            "issueGiftCard giftCardCode giftCardNotFound giftCardCodeTaken lookUp useThisCard noGiftCards "
            "noActivity giftCardIssued giftCardRedeemed giftCardReturnReversal giftCardManualAdjustment "
            "balance purchaseOrders purchaseOrder noPurchaseOrders newPurchaseOrder supplierName note "
            "purchaseOrderLines unitCost poOrdered poReceived poCancelled ordered received receiveQty "
            "receive "
            "cancelOrderQ cancelOrder manageStaff addStaff editStaff staffName permissions deactivateStaff "
            "whosWorking switchStaff activeStaffLabel servedBy salesByStaff openedBy closedBy "
            "noPermissionTitle noPermissionBody noStaffYet leaveBlankToKeep permissionSell "
            "permissionIssueReturn permissionDeleteInvoice permissionDeleteCustomer permissionDeleteItem "
            "permissionManageCashSession permissionCancelTab permissionViewDashboard "
            "permissionManageBusinessSettings permissionManageLoyaltySettings "
            "permissionManagePromotionSettings permissionManageStaff permissionManageTables "
            "permissionManageGiftCards permissionManagePurchaseOrders setupAdminTitle setupAdminHint "
            "lockScreen locked logout logoutQ logOutInstead unlockToResume changeMyPin currentPinLabel "
            "pointOfSale cart emptyCart charge confirmPayment noTip customTip clearCart clearCartQ ")
            .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Guards the literal itself, so a lost or merged word in the long string fails here and does
    // not shift every comparison after it.
    ASSERT_EQ(expected.size(), 385);
    const QStringList keys = L10n::keys();
    // Extra keys are allowed; only the first 385 are pinned, in this order.
    ASSERT_GE(keys.size(), 385);
    EXPECT_EQ(keys.mid(0, 385), expected);
    // A set drops duplicates, so equal sizes mean no key appears twice.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());

    int texts = 0;
    for (const QString &lang : L10n::languages()) {
        for (const QString &key : keys) {
            // Reads each language through lookup and not t, so a missing Italian or Bengali text
            // cannot hide behind the English fallback.
            const QString s = L10n::lookup(lang, key);
            // A text of only whitespace counts as missing.
            EXPECT_FALSE(s.trimmed().isEmpty()) << lang.toStdString() << " " << key.toStdString();
            EXPECT_EQ(s, s.trimmed()) << lang.toStdString() << " " << key.toStdString();
            // Screens join values to texts themselves: only one text carries a placeholder.
            if (key == QLatin1String("noPermissionBody"))
                EXPECT_TRUE(s.contains(QLatin1String("{name}"))) << lang.toStdString();
            else
                EXPECT_FALSE(s.contains(QLatin1Char('{'))) << lang.toStdString() << " " << key.toStdString();
            // Counts every language and key pair visited, so the checks after the loops prove each
            // one was reached.
            ++texts;
        }
    }
    // Three languages times at least 385 keys gives at least 1155 texts.
    EXPECT_EQ(texts, 3 * keys.size());
    EXPECT_GE(texts, 1155);
}

TEST_F(L10nTest, TranslationsDifferFromEnglishWhereTheyShould)
{
    // A row left in English by mistake shows up here; a few texts are the same in every language.
    const QSet<QString> sameEverywhere = {
        QStringLiteral("iban"),  QStringLiteral("bic"),       QStringLiteral("usb"),
        QStringLiteral("email"), QStringLiteral("dashboard"), QStringLiteral("bluetooth"),
        QStringLiteral("max"),
    };
    // Only the Bengali row is compared with English; Italian texts are not checked by this test.
    for (const QString &key : L10n::keys()) {
        if (sameEverywhere.contains(key))
            continue;
        const QString en = L10n::lookup(QStringLiteral("en"), key);
        // Streams the key so the row left untranslated is named in the failure.
        EXPECT_NE(L10n::lookup(QStringLiteral("bn"), key), en) << key.toStdString();
    }
}

TEST_F(L10nTest, FixedRowsReadExactly)
{
    struct Row
    {
        const char *key, *en, *it, *bn;
    };
    // Exact texts for a few rows in all three languages. These include the one with the {name}
    // placeholder and one that reads the same everywhere.
    const Row rows[] = {
        {"navInvoices", "Invoices", "Fatture", "ইনভয়েস"},
        {"walkingCustomer", "Walking customer", "Cliente occasionale", "সাধারণ গ্রাহক"},
        {"deleteInvoiceQ", "Delete this document? Stock of tracked items will be restored.",
         "Eliminare questo documento? Le scorte degli articoli tracciati verranno ripristinate.",
         "এই নথিটি মুছবেন? ট্র্যাক করা পণ্যের মজুদ পুনরুদ্ধার হবে।"},
        {"noPermissionBody", "{name} doesn't have permission for this. Switch to a staff member who does?",
         "{name} non ha il permesso per questa azione. Passare a un membro del personale che lo ha?",
         "{name}-এর এই কাজের অনুমতি নেই। অনুমতি আছে এমন স্টাফে পরিবর্তন করবেন?"},
        {"permissionSell", "Make sales", "Effettuare vendite", "বিক্রয় করা"},
        {"returnReasonDefective", "Defective", "Difettoso", "ত্রুটিপূর্ণ"},
        {"thankYou", "Thank you for your business!", "Grazie per il vostro acquisto!",
         "আপনার ব্যবসার জন্য ধন্যবাদ!"},
        {"iban", "IBAN", "IBAN", "IBAN"},
    };
    for (const Row &r : rows) {
        const QString key = QString::fromUtf8(r.key);
        // Each language is read through lookup, so the result does not depend on the language
        // currently set.
        EXPECT_EQ(L10n::lookup(QStringLiteral("en"), key), QString::fromUtf8(r.en)) << r.key;
        EXPECT_EQ(L10n::lookup(QStringLiteral("it"), key), QString::fromUtf8(r.it)) << r.key;
        EXPECT_EQ(L10n::lookup(QStringLiteral("bn"), key), QString::fromUtf8(r.bn)) << r.key;
    }
}

TEST_F(L10nTest, PermissionKeysBuiltAtRunTimeExist)
{
    for (const QString &p : permissionKeys()) {
        // Builds the table key the way the screens would: upper-case the first character and
        // prefix "permission". A name "issueReturn", for example, becomes "permissionIssueReturn",
        // one of the pinned keys. These keys never appear as literals, so only this check catches
        // a permission with no text.
        const QString key = QStringLiteral("permission") + p.left(1).toUpper() + p.mid(1);
        EXPECT_TRUE(L10n::keys().contains(key)) << key.toStdString();
    }
}

TEST_F(L10nTest, LookupFallsBackToEnglishThenToTheKey)
{
    // Every TearDown leaves English, so the first reads need no setLanguage.
    EXPECT_EQ(L10n::language(), QStringLiteral("en"));
    EXPECT_EQ(L10n::t(QStringLiteral("navInvoices")), QStringLiteral("Invoices"));

    L10n::setLanguage(QStringLiteral("it"));
    EXPECT_EQ(L10n::t(QStringLiteral("navInvoices")), QStringLiteral("Fatture"));
    // An unknown key in a known language comes back as the key itself, not as an empty string.
    EXPECT_EQ(L10n::t(QStringLiteral("noSuchKey")), QStringLiteral("noSuchKey"));

    L10n::setLanguage(QStringLiteral("bn"));
    EXPECT_EQ(L10n::t(QStringLiteral("walkingCustomer")), QStringLiteral("সাধারণ গ্রাহক"));

    // A language the table does not have reads English.
    L10n::setLanguage(QStringLiteral("fr"));
    // t falls back to the English row for a language the table lacks, and to the key after that.
    EXPECT_EQ(L10n::t(QStringLiteral("navInvoices")), QStringLiteral("Invoices"));
    EXPECT_EQ(L10n::t(QStringLiteral("noSuchKey")), QStringLiteral("noSuchKey"));
    // lookup has no fallback: a language or key the table lacks gives a null QString, which t then
    // replaces.
    EXPECT_TRUE(L10n::lookup(QStringLiteral("fr"), QStringLiteral("navInvoices")).isNull());
    EXPECT_TRUE(L10n::lookup(QStringLiteral("en"), QStringLiteral("noSuchKey")).isNull());

    // Keys are case-sensitive: a near miss is not a hit.
    L10n::setLanguage(QStringLiteral("en"));
    // Differs from "navInvoices" only in the case of the first letter, yet it misses and comes
    // back unchanged.
    EXPECT_EQ(L10n::t(QStringLiteral("NavInvoices")), QStringLiteral("NavInvoices"));
}

} // namespace
