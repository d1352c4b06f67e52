/*
 * Keeps every interface text in English, Italian and Bengali and hands each one out by its key in
 * the current interface language. The rows live in one fixed array. On first use `index()` builds
 * a hash from each key to its row, and `lookup` reads one language column of the row it finds
 * there. `t` is the call screens use: it tries the current language, then English, then gives back
 * the key itself, so it always returns some text. The current language is one string shared by
 * every caller behind a mutex: `setLanguage` writes it and `language` reads it, so any thread can
 * read it while another changes it.
 */
#include "l10n.h"

#include <QHash>
#include <QMutex>

namespace {

// The interface language code, "en" until `setLanguage` is first called. Any value is accepted. A
// code with no column in the table, such as "fr", still works through `t`, because `lookup`
// returns a null string for it and `t` then falls back to English. Read and write it only through
// `language()` and `setLanguage()`, which take the lock below. Touching it directly from another
// thread would race with those two calls.
QString g_language = QStringLiteral("en");
// Guards `g_language` and nothing else. Each holder takes it only long enough to copy or assign
// one QString, so no caller holds it while doing other work. That is also why `t` cannot deadlock
// on it: `t` reads the language once, the lock is released, and the lookups run without it.
QMutex g_languageLock;

// One row of the table: a key and its three translations. Every field points at a UTF-8 string
// literal in `kTable`, which lives for the whole run of the program. That is why `index()` can
// store plain pointers to rows without copying them, and why `lookup` can convert a column with
// `QString::fromUtf8` on every call.
struct Entry
{
    // The name the code asks for, such as "save" or "wrongPin". It is matched exactly and
    // case-sensitively, once converted to a QString, against the argument of `lookup` and `t`. It
    // is also what `t` hands back unchanged when no row has that key, so a missing key shows up on
    // screen as its own name.
    const char *key;
    // The English text. Besides being its own column, it is the fallback `t` uses whenever the
    // current language has no column or gives a null string. It is read when `lookup` is asked for
    // "en".
    const char *en;
    // The Italian text, read when `lookup` is asked for "it". The code "it" is also the one
    // `money` in the formatting code compares against to switch to Italian number notation, so
    // this column and that switch follow the same language code.
    const char *it;
    // The Bengali text, read when `lookup` is asked for "bn". The texts are stored as UTF-8 bytes
    // in the source, so `QString::fromUtf8` is what turns the Bengali script into the right
    // characters. Reading them as Latin-1 would garble every one.
    const char *bn;
};

// The table, in table order: one row per key with its English, Italian and Bengali text.
// New keys go at the end.
const Entry kTable[] = {
    {"navInvoices", "Invoices", "Fatture", "ইনভয়েস"},
    {"navItems", "Items", "Articoli", "পণ্য"},
    {"navCustomers", "Customers", "Clienti", "গ্রাহক"},
    {"navSettings", "Settings", "Impostazioni", "সেটিংস"},
    {"newInvoice", "New invoice", "Nuova fattura", "নতুন ইনভয়েস"},
    {"editInvoice", "Edit invoice", "Modifica fattura", "ইনভয়েস সম্পাদনা"},
    {"invoice", "Invoice", "Fattura", "ইনভয়েস"},
    {"receipt", "Receipt", "Scontrino", "রসিদ"},
    {"date", "Date", "Data", "তারিখ"},
    {"customer", "Customer", "Cliente", "গ্রাহক"},
    {"walkingCustomer", "Walking customer", "Cliente occasionale", "সাধারণ গ্রাহক"},
    {"quickAddCustomer", "New customer", "Nuovo cliente", "নতুন গ্রাহক"},
    {"change", "Change", "Cambia", "পরিবর্তন"},
    {"name", "Name", "Nome", "নাম"},
    {"phone", "Phone", "Telefono", "ফোন"},
    {"email", "Email", "Email", "ইমেইল"},
    {"address", "Address", "Indirizzo", "ঠিকানা"},
    {"allOptional", "All fields are optional", "Tutti i campi sono facoltativi", "সব ঘর ঐচ্ছিক"},
    {"dialCodeShort", "Code", "Prefisso", "কোড"},
    {"save", "Save", "Salva", "সংরক্ষণ"},
    {"cancel", "Cancel", "Annulla", "বাতিল"},
    {"delete", "Delete", "Elimina", "মুছুন"},
    {"search", "Search", "Cerca", "খুঁজুন"},
    {"newItemRow", "New row", "Nuova riga", "নতুন সারি"},
    {"pickFromList", "From item list", "Dall'elenco articoli", "পণ্য তালিকা থেকে"},
    {"itemName", "Item name", "Nome articolo", "পণ্যের নাম"},
    {"qty", "Qty", "Qtà", "পরিমাণ"},
    {"price", "Price", "Prezzo", "দাম"},
    {"inventory", "Inventory", "Scorte in magazzino", "মজুদ"},
    {"inventoryHint", "Leave empty if not tracked", "Lascia vuoto se non tracciato",
     "ট্র্যাক না করলে খালি রাখুন"},
    {"reorderAt", "Reorder at", "Soglia di riordino", "পুনরায় অর্ডারের সীমা"},
    {"reorderAtHint", "Leave empty for no alert", "Lascia vuoto per nessun avviso",
     "সতর্কবার্তা না চাইলে খালি রাখুন"},
    {"lowStock", "Low stock", "Scorte basse", "মজুদ কম"},
    {"notTracked", "Not tracked", "Non tracciato", "ট্র্যাক করা হয় না"},
    {"stock", "Stock", "Scorte", "মজুদ"},
    {"subtotal", "Subtotal", "Subtotale", "উপমোট"},
    {"discount", "Discount", "Sconto", "ছাড়"},
    {"tax", "Tax", "IVA", "ভ্যাট"},
    {"taxPercent", "Tax %", "IVA %", "ভ্যাট %"},
    {"total", "Total", "Totale", "মোট"},
    {"sharePdf", "Share PDF", "Condividi PDF", "PDF শেয়ার করুন"},
    {"printDoc", "Print", "Stampa", "প্রিন্ট"},
    {"deleteInvoiceQ", "Delete this document? Stock of tracked items will be restored.",
     "Eliminare questo documento? Le scorte degli articoli tracciati verranno ripristinate.",
     "এই নথিটি মুছবেন? ট্র্যাক করা পণ্যের মজুদ পুনরুদ্ধার হবে।"},
    {"deleteItemQ", "Delete this item?", "Eliminare questo articolo?", "এই পণ্যটি মুছবেন?"},
    {"deleteCustomerQ", "Delete this customer?", "Eliminare questo cliente?", "এই গ্রাহককে মুছবেন?"},
    {"noInvoices", "No documents yet. Tap + to create one.",
     "Ancora nessun documento. Tocca + per crearne uno.", "এখনও কোনো নথি নেই। নতুন তৈরি করতে + চাপুন।"},
    {"noItems", "No items yet.", "Ancora nessun articolo.", "এখনও কোনো পণ্য নেই।"},
    {"noCustomers", "No customers yet.", "Ancora nessun cliente.", "এখনও কোনো গ্রাহক নেই।"},
    {"addItem", "Add item", "Aggiungi articolo", "পণ্য যোগ করুন"},
    {"editItem", "Edit item", "Modifica articolo", "পণ্য সম্পাদনা"},
    {"addCustomer", "Add customer", "Aggiungi cliente", "গ্রাহক যোগ করুন"},
    {"editCustomer", "Edit customer", "Modifica cliente", "গ্রাহক সম্পাদনা"},
    {"businessProfile", "Business profile", "Profilo dell'attività", "ব্যবসার প্রোফাইল"},
    {"businessCountry", "Business country", "Paese dell'attività", "ব্যবসার দেশ"},
    {"businessType", "Business type", "Tipo di attività", "ব্যবসার ধরন"},
    {"businessTypeRetail", "Retail", "Negozio", "খুচরা দোকান"},
    {"businessTypeRestaurant", "Restaurant", "Ristorante", "রেস্তোরাঁ"},
    {"businessName", "Business name", "Nome dell'attività", "ব্যবসার নাম"},
    {"taxId", "Tax ID", "Partita IVA", "কর আইডি"},
    {"currencySymbol", "Currency symbol", "Simbolo della valuta", "মুদ্রার প্রতীক"},
    {"language", "Language", "Lingua", "ভাষা"},
    {"defaultDialCode", "Default phone country code", "Prefisso telefonico predefinito",
     "ফোনের ডিফল্ট দেশ কোড"},
    {"invoicePrefix", "Document number prefix", "Prefisso del numero documento", "নথি নম্বরের প্রিফিক্স"},
    {"nextNumber", "Next number", "Numero successivo", "পরবর্তী নম্বর"},
    {"saved", "Saved", "Salvato", "সংরক্ষিত হয়েছে"},
    {"billTo", "Bill to", "Intestato a", "বিল প্রাপক"},
    {"thankYou", "Thank you for your business!", "Grazie per il vostro acquisto!",
     "আপনার ব্যবসার জন্য ধন্যবাদ!"},
    {"needOneLine", "Add at least one item", "Aggiungi almeno un articolo", "অন্তত একটি পণ্য যোগ করুন"},
    {"filter", "Filter", "Filtra", "ফিল্টার"},
    {"filterByDate", "Filter by date", "Filtra per data", "তারিখ অনুযায়ী ফিল্টার"},
    {"filterByItem", "Filter by item", "Filtra per articolo", "পণ্য অনুযায়ী ফিল্টার"},
    {"clearFilters", "Clear filters", "Azzera filtri", "ফিল্টার মুছুন"},
    {"dateFrom", "From", "Dal", "শুরু"},
    {"dateTo", "To", "Al", "শেষ"},
    {"allDates", "All dates", "Tutte le date", "সব তারিখ"},
    {"allItems", "All items", "Tutti gli articoli", "সব পণ্য"},
    {"chooseLogo", "Choose logo", "Scegli logo", "লোগো বাছাই করুন"},
    {"removeLogo", "Remove logo", "Rimuovi logo", "লোগো সরান"},
    {"printerSettings", "Receipt printer", "Stampante scontrini", "রসিদ প্রিন্টার"},
    {"network", "Network", "Rete", "নেটওয়ার্ক"},
    {"usb", "USB", "USB", "USB"},
    {"bluetooth", "Bluetooth", "Bluetooth", "ব্লুটুথ"},
    {"host", "Host / IP address", "Host / indirizzo IP", "হোস্ট / IP ঠিকানা"},
    {"port", "Port", "Porta", "পোর্ট"},
    {"windowsPrinter", "Windows printer", "Stampante Windows", "উইন্ডোজ প্রিন্টার"},
    {"comPort", "COM port (Bluetooth or USB-serial)", "Porta COM (Bluetooth o USB-seriale)",
     "COM পোর্ট (ব্লুটুথ বা USB-সিরিয়াল)"},
    {"paperWidth", "Paper width", "Larghezza carta", "কাগজের প্রস্থ"},
    {"autoOpenDrawer", "Open cash drawer after printing", "Apri il cassetto dopo la stampa",
     "প্রিন্টের পর ক্যাশ ড্রয়ার খুলুন"},
    {"testPrint", "Test print", "Stampa di prova", "টেস্ট প্রিন্ট"},
    {"openDrawer", "Open drawer", "Apri cassetto", "ড্রয়ার খুলুন"},
    {"kitchenPrinter", "Kitchen printer", "Stampante cucina", "রান্নাঘরের প্রিন্টার"},
    {"kotEnabled", "Print kitchen tickets", "Stampa comande per la cucina", "রান্নাঘরের টিকিট প্রিন্ট করুন"},
    {"kotEnabledHint",
     "Sends a separate ticket (items only, no prices) to a kitchen printer when a tab closes.",
     "Quando si chiude un conto, invia una comanda separata (solo articoli, senza prezzi) alla stampante "
     "della cucina.",
     "ট্যাব বন্ধ হলে রান্নাঘরের প্রিন্টারে আলাদা টিকিট (শুধু পণ্য, দাম ছাড়া) পাঠায়।"},
    {"kitchenOrderTicket", "Kitchen order", "Comanda cucina", "রান্নাঘরের অর্ডার"},
    {"kotPrintFailed", "Kitchen ticket failed", "Stampa della comanda non riuscita",
     "রান্নাঘরের টিকিট প্রিন্ট হয়নি"},
    {"refresh", "Refresh", "Aggiorna", "রিফ্রেশ"},
    {"noneFound", "None found", "Nessuno trovato", "কিছু পাওয়া যায়নি"},
    {"printSucceeded", "Sent to printer", "Inviato alla stampante", "প্রিন্টারে পাঠানো হয়েছে"},
    {"printFailed", "Printing failed", "Stampa non riuscita", "প্রিন্ট ব্যর্থ হয়েছে"},
    {"printReceipt", "Print receipt", "Stampa scontrino", "রসিদ প্রিন্ট করুন"},
    {"barcode", "Barcode", "Codice a barre", "বারকোড"},
    {"scanBarcode", "Scan barcode", "Scansiona codice a barre", "বারকোড স্ক্যান করুন"},
    {"barcodeNotFound", "No item found for that barcode", "Nessun articolo con questo codice a barre",
     "এই বারকোডের কোনো পণ্য পাওয়া যায়নি"},
    {"enterPin", "Enter PIN", "Inserisci il PIN", "PIN দিন"},
    {"unlock", "Unlock", "Sblocca", "আনলক"},
    {"wrongPin", "Wrong PIN", "PIN errato", "ভুল PIN"},
    {"newPin", "New PIN", "Nuovo PIN", "নতুন PIN"},
    {"confirmPin", "Confirm PIN", "Conferma PIN", "PIN নিশ্চিত করুন"},
    {"pinTooShort", "PIN must be at least 4 digits", "Il PIN deve avere almeno 4 cifre",
     "PIN কমপক্ষে ৪ অঙ্কের হতে হবে"},
    {"pinMismatch", "PINs don't match", "I PIN non coincidono", "PIN মেলেনি"},
    {"security", "Security", "Sicurezza", "নিরাপত্তা"},
    {"dashboard", "Dashboard", "Dashboard", "ড্যাশবোর্ড"},
    {"today", "Today", "Oggi", "আজ"},
    {"thisWeek", "This week", "Questa settimana", "এই সপ্তাহ"},
    {"thisMonth", "This month", "Questo mese", "এই মাস"},
    {"bestSellers", "Best sellers", "Più venduti", "সর্বাধিক বিক্রিত"},
    {"revenueByCustomer", "Revenue by customer", "Incassi per cliente", "গ্রাহক অনুযায়ী আয়"},
    {"paymentSettings", "Payments & e-invoicing", "Pagamenti e fatturazione elettronica",
     "পেমেন্ট ও ই-ইনভয়েস"},
    {"eInvoicing", "E-invoicing", "Fatturazione elettronica", "ই-ইনভয়েস"},
    {"eInvoicingScopeNote",
     "Generates PEPPOL/FatturaPA XML files only. Actually transmitting them requires your own registration "
     "with an accredited intermediary (a PEPPOL Access Point, or Italy's SDI) — hand the file to your "
     "accountant or that provider.",
     "Genera solo file XML PEPPOL/FatturaPA. Per trasmetterli serve una tua registrazione presso un "
     "intermediario accreditato (un Access Point PEPPOL o lo SdI in Italia): consegna il file al tuo "
     "commercialista o a quel fornitore.",
     "শুধু PEPPOL/FatturaPA XML ফাইল তৈরি করে। ফাইল পাঠাতে হলে কোনো অনুমোদিত মধ্যস্থতাকারীর (PEPPOL Access Point "
     "বা ইতালির SDI) কাছে আপনার নিজের নিবন্ধন লাগবে — ফাইলটি আপনার হিসাবরক্ষক বা সেই সেবাদাতাকে দিন।"},
    {"countryDependentNote", "Shown fields depend on your business country (Settings → Business profile).",
     "I campi mostrati dipendono dal paese dell'attività (Impostazioni → Profilo dell'attività).",
     "কোন ঘরগুলো দেখাবে তা আপনার ব্যবসার দেশের ওপর নির্ভর করে (সেটিংস → ব্যবসার প্রোফাইল)।"},
    {"iban", "IBAN", "IBAN", "IBAN"},
    {"bic", "BIC / SWIFT", "BIC / SWIFT", "BIC / SWIFT"},
    {"sdiCode", "SDI recipient code", "Codice destinatario SDI", "SDI প্রাপক কোড"},
    {"pec", "PEC (certified email)", "PEC (posta elettronica certificata)", "PEC (সার্টিফায়েড ইমেইল)"},
    {"paymentQr", "Payment QR", "QR di pagamento", "পেমেন্ট QR"},
    {"showPaymentQr", "Show payment QR", "Mostra QR di pagamento", "পেমেন্ট QR দেখান"},
    {"bkashNumber", "bKash number", "Numero bKash", "বিকাশ নম্বর"},
    {"nagadNumber", "Nagad number", "Numero Nagad", "নগদ নম্বর"},
    {"paymentLink", "Payment link", "Link di pagamento", "পেমেন্ট লিংক"},
    {"exportEInvoice", "Export e-invoice", "Esporta fattura elettronica", "ই-ইনভয়েস এক্সপোর্ট"},
    {"peppolUbl", "PEPPOL UBL (EU)", "PEPPOL UBL (UE)", "PEPPOL UBL (ইইউ)"},
    {"fatturaPa", "FatturaPA (Italy)", "FatturaPA (Italia)", "FatturaPA (ইতালি)"},
    {"eInvoiceNeedsRealCustomer",
     "E-invoicing requires a specific customer with name and address filled in — not the walking customer.",
     "La fattura elettronica richiede un cliente specifico con nome e indirizzo compilati, non il cliente "
     "occasionale.",
     "ই-ইনভয়েসের জন্য নাম ও ঠিকানাসহ একজন নির্দিষ্ট গ্রাহক লাগবে — সাধারণ গ্রাহক নয়।"},
    {"eInvoiceSaved", "E-invoice XML saved", "XML della fattura elettronica salvato",
     "ই-ইনভয়েস XML সংরক্ষিত হয়েছে"},
    {"vatRate", "VAT rate", "Aliquota IVA", "ভ্যাট হার"},
    {"reverseCharge", "Reverse charge", "Inversione contabile", "রিভার্স চার্জ"},
    {"reverseChargeDetected",
     "Detected: customer VAT ID is from a different EU country. 0% VAT, buyer self-assesses.",
     "Rilevato: la partita IVA del cliente è di un altro paese UE. IVA 0%, l'acquirente assolve l'imposta.",
     "শনাক্ত হয়েছে: গ্রাহকের ভ্যাট আইডি অন্য ইইউ দেশের। ভ্যাট ০%, ক্রেতা নিজেই ভ্যাট হিসাব করবেন।"},
    {"reverseChargeHint",
     "Enable if this is an intra-EU B2B sale to a VAT-registered customer in a different EU country.",
     "Attiva se si tratta di una vendita B2B intra-UE a un cliente con partita IVA di un altro paese UE.",
     "অন্য ইইউ দেশের ভ্যাট-নিবন্ধিত গ্রাহকের কাছে ইইউ-র ভেতরে B2B বিক্রয় হলে চালু করুন।"},
    {"customerVatId", "Customer VAT ID", "Partita IVA del cliente", "গ্রাহকের ভ্যাট আইডি"},
    {"validateVatId", "Validate with VIES", "Verifica con VIES", "VIES-এ যাচাই করুন"},
    {"viesValid", "Valid VAT ID", "Partita IVA valida", "বৈধ ভ্যাট আইডি"},
    {"viesInvalid", "Not a valid VAT ID", "Partita IVA non valida", "ভ্যাট আইডি বৈধ নয়"},
    {"viesUnreachable", "Couldn't verify right now — VIES may be down",
     "Impossibile verificare ora — il VIES potrebbe non essere disponibile",
     "এখন যাচাই করা যাচ্ছে না — VIES বন্ধ থাকতে পারে"},
    {"exportMushak", "Export Mushak 6.3", "Esporta Mushak 6.3", "মূসক ৬.৩ এক্সপোর্ট"},
    {"businessBin", "Business Identification Number (BIN)", "Numero di identificazione aziendale (BIN)",
     "ব্যবসা শনাক্তকরণ নম্বর (BIN)"},
    {"mushakScopeNote",
     "Generates a Mushak 6.3-shaped document only. Not an NBR-certified EFD/SDC integration — businesses "
     "under that mandate need certified hardware/software from an NBR-approved vendor as well.",
     "Genera solo un documento nel formato Mushak 6.3. Non è un'integrazione EFD/SDC certificata dall'NBR: "
     "le attività soggette a quell'obbligo devono usare anche hardware/software certificato di un fornitore "
     "approvato dall'NBR.",
     "শুধু মূসক ৬.৩ আকারের একটি নথি তৈরি করে। এটি NBR-সনদপ্রাপ্ত EFD/SDC সংযোগ নয় — যেসব ব্যবসার জন্য তা বাধ্যতামূলক, "
     "তাদের NBR-অনুমোদিত বিক্রেতার সনদপ্রাপ্ত হার্ডওয়্যার/সফটওয়্যারও লাগবে।"},
    {"vatCollected", "VAT collected this period", "IVA incassata nel periodo", "এই সময়ে আদায় করা ভ্যাট"},
    {"vatCollectedNote",
     "For your own records / to hand to your accountant — this app cannot file your VAT return for you.",
     "Per i tuoi registri o da consegnare al commercialista: questa app non può presentare la dichiarazione "
     "IVA al posto tuo.",
     "আপনার নিজের হিসাবের জন্য / হিসাবরক্ষককে দেওয়ার জন্য — এই অ্যাপ আপনার হয়ে ভ্যাট রিটার্ন জমা দিতে পারে না।"},
    {"vatDefaultRate", "Default (country standard rate)", "Predefinita (aliquota ordinaria del paese)",
     "ডিফল্ট (দেশের আদর্শ হার)"},
    {"vatCustomRate", "Custom…", "Personalizzata…", "নিজস্ব…"},
    {"vatCustomRateValue", "Custom VAT %", "IVA personalizzata %", "নিজস্ব ভ্যাট %"},
    {"choosePhoto", "Choose photo", "Scegli foto", "ছবি বাছাই করুন"},
    {"removePhoto", "Remove photo", "Rimuovi foto", "ছবি সরান"},
    {"unit", "Unit", "Unità", "একক"},
    {"manageVariants", "Manage variants", "Gestisci varianti", "ভ্যারিয়েন্ট পরিচালনা"},
    {"variants", "Variants", "Varianti", "ভ্যারিয়েন্ট"},
    {"addVariant", "Add variant", "Aggiungi variante", "ভ্যারিয়েন্ট যোগ করুন"},
    {"editVariant", "Edit variant", "Modifica variante", "ভ্যারিয়েন্ট সম্পাদনা"},
    {"variantLabel", "Variant (e.g. Red / L)", "Variante (es. Rosso / L)", "ভ্যারিয়েন্ট (যেমন লাল / L)"},
    {"noVariants", "No variants yet.", "Ancora nessuna variante.", "এখনও কোনো ভ্যারিয়েন্ট নেই।"},
    {"notes", "Notes", "Note", "নোট"},
    {"edit", "Edit", "Modifica", "সম্পাদনা"},
    {"quickSale", "Quick sale", "Vendita rapida", "দ্রুত বিক্রয়"},
    {"editQuickSale", "Edit quick sale", "Modifica vendita rapida", "দ্রুত বিক্রয় সম্পাদনা"},
    {"noQuickSaleItems", "No quick-sale items yet. Tap Edit to add some.",
     "Ancora nessun articolo per la vendita rapida. Tocca Modifica per aggiungerne.",
     "এখনও দ্রুত বিক্রয়ের কোনো পণ্য নেই। যোগ করতে সম্পাদনা চাপুন।"},
    {"customerDisplay", "Customer-facing display", "Display per il cliente", "গ্রাহকের ডিসপ্লে"},
    {"customerDisplayHint", "Shows the running total on a second monitor facing the customer (Windows only).",
     "Mostra il totale in corso su un secondo monitor rivolto al cliente (solo Windows).",
     "গ্রাহকের দিকে রাখা দ্বিতীয় মনিটরে চলতি মোট দেখায় (শুধু উইন্ডোজে)।"},
    {"tip", "Tip", "Mancia", "টিপস"},
    {"amountToCollect", "Amount to collect", "Importo da incassare", "আদায় করতে হবে"},
    {"payment", "Payment", "Pagamento", "পেমেন্ট"},
    {"paymentMethod", "Method", "Metodo", "পদ্ধতি"},
    {"amount", "Amount", "Importo", "টাকার পরিমাণ"},
    {"addPayment", "Add payment", "Aggiungi pagamento", "পেমেন্ট যোগ করুন"},
    {"remainingToCollect", "Remaining", "Rimanente", "বাকি"},
    {"paymentCash", "Cash", "Contanti", "নগদ"},
    {"paymentCard", "Card", "Carta", "কার্ড"},
    {"paymentMobileWallet", "Mobile wallet", "Portafoglio digitale", "মোবাইল ওয়ালেট"},
    {"paymentGiftCard", "Gift card", "Carta regalo", "গিফট কার্ড"},
    {"paymentOther", "Other", "Altro", "অন্যান্য"},
    {"returnRefund", "Return / Refund", "Reso / Rimborso", "ফেরত / রিফান্ড"},
    {"returnReason", "Reason", "Motivo", "কারণ"},
    {"itemsToReturn", "Items to return", "Articoli da rendere", "ফেরতের পণ্য"},
    {"alreadyReturned", "Already returned", "Già reso", "আগেই ফেরত"},
    {"returnQty", "Qty", "Qtà", "পরিমাণ"},
    {"max", "Max", "Max", "সর্বোচ্চ"},
    {"refundPayment", "Refund payment", "Pagamento del rimborso", "রিফান্ড পেমেন্ট"},
    {"refundTotal", "Refund total", "Totale rimborso", "মোট রিফান্ড"},
    {"nothingLeftToReturn", "Nothing left to return on this document.",
     "Non resta nulla da rendere su questo documento.", "এই নথিতে ফেরত দেওয়ার মতো আর কিছু নেই।"},
    {"returned", "Returned", "Resi", "ফেরত হয়েছে"},
    {"exchange", "Exchange", "Cambio merce", "পণ্য বদল"},
    {"exchangeHint",
     "Different size or item, not a refund — return the old item(s) and ring up the replacement together.",
     "Taglia o articolo diverso, non un rimborso: rendi gli articoli vecchi e batti insieme quelli "
     "sostitutivi.",
     "অন্য সাইজ বা পণ্য, রিফান্ড নয় — পুরোনো পণ্য ফেরত নিন এবং বদলি পণ্য একসাথে বিক্রি করুন।"},
    {"replacementItems", "Replacement item(s)", "Articoli sostitutivi", "বদলি পণ্য"},
    {"paymentForReplacement", "Payment for replacement", "Pagamento per la sostituzione",
     "বদলি পণ্যের পেমেন্ট"},
    {"customerOwes", "Customer owes", "Il cliente deve pagare", "গ্রাহক দেবেন"},
    {"refundToCustomer", "Refund to customer", "Rimborso al cliente", "গ্রাহককে ফেরত"},
    {"evenExchange", "Even exchange", "Cambio alla pari", "সমান বদল"},
    {"returnReasonDefective", "Defective", "Difettoso", "ত্রুটিপূর্ণ"},
    {"returnReasonWrongItem", "Wrong item", "Articolo sbagliato", "ভুল পণ্য"},
    {"returnReasonChangedMind", "Customer changed mind", "Il cliente ha cambiato idea", "গ্রাহক মত বদলেছেন"},
    {"returnReasonOther", "Other", "Altro", "অন্যান্য"},
    {"cashReconciliation", "Cash reconciliation", "Chiusura di cassa", "ক্যাশ মিলানো"},
    {"cashReconciliationNote",
     "Only as accurate as every cash sale/refund actually going through the app — a manual cash paid-out "
     "outside the app will show as a variance.",
     "È precisa solo se ogni vendita e ogni rimborso in contanti passano dall'app: un prelievo di contanti "
     "fatto fuori dall'app risulterà come differenza.",
     "প্রতিটি নগদ বিক্রয়/রিফান্ড অ্যাপের মাধ্যমে হলে তবেই এটি সঠিক — অ্যাপের বাইরে নগদ টাকা দিলে তা পার্থক্য হিসেবে "
     "দেখাবে।"},
    {"reportPeriod", "Report period", "Periodo del report", "রিপোর্টের সময়কাল"},
    {"custom", "Custom", "Personalizzato", "নিজস্ব"},
    {"loyaltyAndPromotions", "Loyalty & promotions", "Fedeltà e promozioni", "লয়্যালটি ও প্রোমোশন"},
    {"pointsEarned", "Points earned", "Punti guadagnati", "অর্জিত পয়েন্ট"},
    {"pointsRedeemed", "Points redeemed", "Punti utilizzati", "ব্যবহৃত পয়েন্ট"},
    {"punchesEarned", "Punches earned", "Timbri ottenuti", "অর্জিত পাঞ্চ"},
    {"punchCardRedemptions", "Punch-card rewards redeemed", "Premi della tessera timbri riscattati",
     "পাঞ্চ কার্ডের পুরস্কার নেওয়া হয়েছে"},
    {"loyaltyDiscountGiven", "Loyalty discount given", "Sconto fedeltà concesso", "দেওয়া লয়্যালটি ছাড়"},
    {"promotionsUsed", "Promotions used", "Promozioni usate", "ব্যবহৃত প্রোমোশন"},
    {"noLoyaltyActivity", "No loyalty activity in this period.", "Nessuna attività fedeltà nel periodo.",
     "এই সময়ে কোনো লয়্যালটি কার্যক্রম নেই।"},
    {"returnsAndCash", "Returns & cash variance", "Resi e differenze di cassa", "ফেরত ও ক্যাশের পার্থক্য"},
    {"returnsFiled", "Returns filed", "Resi registrati", "নথিভুক্ত ফেরত"},
    {"totalRefunded", "Total refunded", "Totale rimborsato", "মোট রিফান্ড করা"},
    {"cashVariance", "Cash variance", "Differenza di cassa", "ক্যাশের পার্থক্য"},
    {"cashSessionsClosed", "Till sessions closed", "Sessioni di cassa chiuse", "বন্ধ করা ক্যাশ সেশন"},
    {"openTill", "Open till", "Apri cassa", "ক্যাশ খুলুন"},
    {"closeTill", "Close till", "Chiudi cassa", "ক্যাশ বন্ধ করুন"},
    {"openingAmount", "Opening amount", "Fondo cassa iniziale", "শুরুর টাকা"},
    {"expectedCash", "Expected cash", "Contanti previsti", "প্রত্যাশিত নগদ"},
    {"actualCountedAmount", "Actual counted amount", "Importo effettivamente contato", "প্রকৃত গোনা টাকা"},
    {"tillOpenSince", "Till open since", "Cassa aperta dal", "ক্যাশ খোলা হয়েছে"},
    {"requireCashSessionForSales", "Require an open till to record a sale",
     "Richiedi la cassa aperta per registrare una vendita", "বিক্রয় করতে ক্যাশ খোলা থাকতে হবে"},
    {"history", "History", "Cronologia", "ইতিহাস"},
    {"noSessionsYet", "No sessions yet.", "Ancora nessuna sessione.", "এখনও কোনো সেশন নেই।"},
    {"open", "Open", "Apri", "খুলুন"},
    {"applyPromotion", "Apply promotion", "Applica promozione", "প্রোমোশন প্রয়োগ করুন"},
    {"promotion", "Promotion", "Promozione", "প্রোমোশন"},
    {"promotions", "Promotions", "Promozioni", "প্রোমোশন"},
    {"addPromotion", "Add promotion", "Aggiungi promozione", "প্রোমোশন যোগ করুন"},
    {"editPromotion", "Edit promotion", "Modifica promozione", "প্রোমোশন সম্পাদনা"},
    {"promoKind", "Type", "Tipo", "ধরন"},
    {"promoPercentOff", "Percent off", "Sconto percentuale", "শতাংশ ছাড়"},
    {"promoFixedAmountOff", "Fixed amount off", "Sconto fisso", "নির্দিষ্ট টাকা ছাড়"},
    {"promoBuy2Get1", "Buy 2, get 1 free", "Prendi 3, paghi 2", "২টি কিনলে ১টি ফ্রি"},
    {"off", "off", "di sconto", "ছাড়"},
    {"active", "Active", "Attivo", "সক্রিয়"},
    {"inactive", "Inactive", "Inattivo", "নিষ্ক্রিয়"},
    {"noPromotions", "No active promotions. Add one in Settings.",
     "Nessuna promozione attiva. Aggiungine una nelle Impostazioni.",
     "কোনো সক্রিয় প্রোমোশন নেই। সেটিংস থেকে যোগ করুন।"},
    {"loyaltyDiscount", "Loyalty discount", "Sconto fedeltà", "লয়্যালটি ছাড়"},
    {"redeemPoints", "Redeem points", "Usa i punti", "পয়েন্ট ব্যবহার করুন"},
    {"freeItemEarned", "Free item earned — redeem punch card",
     "Omaggio ottenuto — riscatta la tessera timbri", "ফ্রি পণ্য অর্জিত — পাঞ্চ কার্ড ব্যবহার করুন"},
    {"redeemed", "Redeemed", "Riscattato", "নেওয়া হয়েছে"},
    {"loyaltyProgram", "Loyalty program", "Programma fedeltà", "লয়্যালটি প্রোগ্রাম"},
    {"loyaltyMode", "Loyalty type", "Tipo di fedeltà", "লয়্যালটির ধরন"},
    {"loyaltyModeNone", "None", "Nessuno", "নেই"},
    {"loyaltyModePoints", "Points", "Punti", "পয়েন্ট"},
    {"loyaltyModePunchcard", "Punch card", "Tessera timbri", "পাঞ্চ কার্ড"},
    {"loyaltyPointsPerCurrency", "Points earned per currency unit spent",
     "Punti per ogni unità di valuta spesa", "প্রতি একক মুদ্রা খরচে পয়েন্ট"},
    {"loyaltyPointValueInCurrency", "Value of 1 point (in currency)", "Valore di 1 punto (in valuta)",
     "১ পয়েন্টের মূল্য (মুদ্রায়)"},
    {"punchCardTarget", "Punches needed for a free item", "Timbri necessari per un omaggio",
     "ফ্রি পণ্যের জন্য যত পাঞ্চ লাগবে"},
    {"customerDetails", "Customer details", "Dettagli cliente", "গ্রাহকের বিবরণ"},
    {"contactInfo", "Contact info", "Contatti", "যোগাযোগের তথ্য"},
    {"loyaltyBalance", "Loyalty balance", "Saldo fedeltà", "লয়্যালটি ব্যালেন্স"},
    {"points", "Points", "Punti", "পয়েন্ট"},
    {"punches", "Punches", "Timbri", "পাঞ্চ"},
    {"addPoints", "Add points", "Aggiungi punti", "পয়েন্ট যোগ করুন"},
    {"adjustPoints", "Adjust points", "Rettifica punti", "পয়েন্ট সমন্বয়"},
    {"pointsToAdd", "Points to add (negative to remove)", "Punti da aggiungere (negativi per toglierli)",
     "যোগ করার পয়েন্ট (কমাতে ঋণাত্মক সংখ্যা দিন)"},
    {"reasonOptional", "Reason (optional)", "Motivo (facoltativo)", "কারণ (ঐচ্ছিক)"},
    {"ledgerHistory", "Loyalty history", "Cronologia fedeltà", "লয়্যালটির ইতিহাস"},
    {"noLedgerEntries", "No loyalty activity yet.", "Ancora nessuna attività fedeltà.",
     "এখনও কোনো লয়্যালটি কার্যক্রম নেই।"},
    {"purchaseHistory", "Purchase history", "Cronologia acquisti", "কেনাকাটার ইতিহাস"},
    {"noPurchases", "No purchases yet.", "Ancora nessun acquisto.", "এখনও কোনো কেনাকাটা নেই।"},
    {"kindEarnPoints", "Earned points", "Punti guadagnati", "পয়েন্ট অর্জন"},
    {"kindRedeemPoints", "Redeemed points", "Punti utilizzati", "পয়েন্ট ব্যবহার"},
    {"kindPunch", "Punch", "Timbro", "পাঞ্চ"},
    {"kindRedeemPunchCard", "Redeemed free item", "Omaggio riscattato", "ফ্রি পণ্য নেওয়া হয়েছে"},
    {"kindReturnReversal", "Return reversal", "Storno per reso", "ফেরতের কারণে বাতিল"},
    {"kindManualAdjustment", "Manual adjustment", "Rettifica manuale", "হাতে করা সমন্বয়"},
    {"changeDue", "Change due", "Resto", "ফেরত টাকা"},
    {"appliesTo", "Applies to", "Si applica a", "প্রযোজ্য"},
    {"scheduled", "Scheduled", "Programmata", "নির্ধারিত"},
    {"expired", "Expired", "Scaduta", "মেয়াদোত্তীর্ণ"},
    {"openTabs", "Open tabs", "Conti aperti", "খোলা ট্যাব"},
    {"newTab", "New tab", "Nuovo conto", "নতুন ট্যাব"},
    {"tab", "Tab", "Conto", "ট্যাব"},
    {"tabName", "Name", "Nome", "নাম"},
    {"tabNameHint", "e.g. Table 5", "es. Tavolo 5", "যেমন টেবিল ৫"},
    {"noOpenTabs", "No open tabs. Tap + to start one.", "Nessun conto aperto. Tocca + per aprirne uno.",
     "কোনো খোলা ট্যাব নেই। নতুন শুরু করতে + চাপুন।"},
    {"openedAt", "Opened", "Aperto alle", "খোলার সময়"},
    {"saveTab", "Save tab", "Salva conto", "ট্যাব সংরক্ষণ"},
    {"cancelTab", "Cancel tab", "Annulla conto", "ট্যাব বাতিল"},
    {"cancelTabQ", "Cancel this tab? Nothing has been charged yet.",
     "Annullare questo conto? Non è stato ancora addebitato nulla.",
     "এই ট্যাব বাতিল করবেন? এখনও কিছু চার্জ করা হয়নি।"},
    {"floorPlan", "Floor plan", "Pianta della sala", "ফ্লোর প্ল্যান"},
    {"arrangeTables", "Arrange tables", "Disponi i tavoli", "টেবিল সাজান"},
    {"done", "Done", "Fatto", "সম্পন্ন"},
    {"noTablesYet", "No tables yet. Add one from Settings.",
     "Ancora nessun tavolo. Aggiungine uno dalle Impostazioni.", "এখনও কোনো টেবিল নেই। সেটিংস থেকে যোগ করুন।"},
    {"tableFree", "Free", "Libero", "খালি"},
    {"manageTables", "Manage tables", "Gestisci tavoli", "টেবিল পরিচালনা"},
    {"addTable", "Add table", "Aggiungi tavolo", "টেবিল যোগ করুন"},
    {"editTable", "Edit table", "Modifica tavolo", "টেবিল সম্পাদনা"},
    {"tableName", "Table name", "Nome del tavolo", "টেবিলের নাম"},
    {"seats", "Seats", "Posti", "আসন"},
    {"itemNotes", "Notes", "Note", "নোট"},
    {"itemNotesHint", "e.g. no onions, extra spicy", "es. senza cipolla, extra piccante",
     "যেমন পেঁয়াজ ছাড়া, বেশি ঝাল"},
    {"splitBill", "Split bill", "Dividi il conto", "বিল ভাগ করুন"},
    {"splitEvenly", "Split evenly", "Dividi in parti uguali", "সমান ভাগে ভাগ করুন"},
    {"splitBySeat", "Split by seat", "Dividi per posto", "আসন অনুযায়ী ভাগ করুন"},
    {"numberOfWays", "Number of ways", "Numero di parti", "কত ভাগে"},
    {"assignSeatsFirst", "Assign a seat to at least 2 items first.",
     "Assegna prima un posto ad almeno 2 articoli.", "আগে অন্তত ২টি পণ্যে আসন দিন।"},
    {"giftCards", "Gift cards", "Carte regalo", "গিফট কার্ড"},
    {"issueGiftCard", "Issue gift card", "Emetti carta regalo", "গিফট কার্ড ইস্যু করুন"},
    {"giftCardCode", "Gift card code", "Codice carta regalo", "গিফট কার্ড কোড"},
    {"giftCardNotFound", "Gift card not found", "Carta regalo non trovata", "গিফট কার্ড পাওয়া যায়নি"},
    {"giftCardCodeTaken", "That code is already in use.", "Questo codice è già in uso.",
     "এই কোডটি ইতিমধ্যে ব্যবহার হচ্ছে।"},
    {"lookUp", "Look up", "Cerca", "খুঁজুন"},
    {"useThisCard", "Use this card", "Usa questa carta", "এই কার্ড ব্যবহার করুন"},
    {"noGiftCards", "No gift cards yet.", "Ancora nessuna carta regalo.", "এখনও কোনো গিফট কার্ড নেই।"},
    {"noActivity", "No activity yet.", "Ancora nessun movimento.", "এখনও কোনো লেনদেন নেই।"},
    {"giftCardIssued", "Issued", "Emessa", "ইস্যু করা হয়েছে"},
    {"giftCardRedeemed", "Redeemed", "Utilizzata", "ব্যবহৃত"},
    {"giftCardReturnReversal", "Returned", "Reso", "ফেরত"},
    {"giftCardManualAdjustment", "Adjustment", "Rettifica", "সমন্বয়"},
    {"balance", "Balance", "Saldo", "ব্যালেন্স"},
    {"purchaseOrders", "Purchase orders", "Ordini d'acquisto", "ক্রয় আদেশ"},
    {"purchaseOrder", "Purchase order", "Ordine d'acquisto", "ক্রয় আদেশ"},
    {"noPurchaseOrders", "No purchase orders yet.", "Ancora nessun ordine d'acquisto.",
     "এখনও কোনো ক্রয় আদেশ নেই।"},
    {"newPurchaseOrder", "New purchase order", "Nuovo ordine d'acquisto", "নতুন ক্রয় আদেশ"},
    {"supplierName", "Supplier name", "Nome del fornitore", "সরবরাহকারীর নাম"},
    {"note", "Note", "Nota", "নোট"},
    {"purchaseOrderLines", "Items ordered", "Articoli ordinati", "অর্ডার করা পণ্য"},
    {"unitCost", "Unit cost", "Costo unitario", "একক খরচ"},
    {"poOrdered", "Ordered", "Ordinato", "অর্ডার করা হয়েছে"},
    {"poReceived", "Received", "Ricevuto", "গ্রহণ করা হয়েছে"},
    {"poCancelled", "Cancelled", "Annullato", "বাতিল"},
    {"ordered", "Ordered", "Ordinati", "অর্ডারকৃত"},
    {"received", "Received", "Ricevuti", "প্রাপ্ত"},
    {"receiveQty", "Receive qty", "Qtà da ricevere", "গ্রহণের পরিমাণ"},
    {"receive", "Receive", "Ricevi", "গ্রহণ করুন"},
    {"cancelOrderQ", "Cancel this purchase order?", "Annullare questo ordine d'acquisto?",
     "এই ক্রয় আদেশ বাতিল করবেন?"},
    {"cancelOrder", "Cancel order", "Annulla ordine", "আদেশ বাতিল করুন"},
    {"manageStaff", "Manage staff", "Gestisci personale", "স্টাফ পরিচালনা"},
    {"addStaff", "Add staff", "Aggiungi membro", "স্টাফ যোগ করুন"},
    {"editStaff", "Edit staff", "Modifica membro", "স্টাফ সম্পাদনা"},
    {"staffName", "Name", "Nome", "নাম"},
    {"permissions", "Permissions", "Permessi", "অনুমতি"},
    {"deactivateStaff", "Deactivate", "Disattiva", "নিষ্ক্রিয় করুন"},
    {"whosWorking", "Who's working?", "Chi è in servizio?", "কে কাজ করছেন?"},
    {"switchStaff", "Switch staff", "Cambia membro", "স্টাফ পরিবর্তন"},
    {"activeStaffLabel", "Active", "In servizio", "সক্রিয়"},
    {"servedBy", "Served by", "Servito da", "সার্ভ করেছেন"},
    {"salesByStaff", "Sales by staff", "Vendite per membro del personale", "স্টাফ অনুযায়ী বিক্রয়"},
    {"openedBy", "Opened by", "Aperta da", "খুলেছেন"},
    {"closedBy", "Closed by", "Chiusa da", "বন্ধ করেছেন"},
    {"noPermissionTitle", "Can't do that", "Operazione non consentita", "এটি করা যাবে না"},
    {"noPermissionBody", "{name} doesn't have permission for this. Switch to a staff member who does?",
     "{name} non ha il permesso per questa azione. Passare a un membro del personale che lo ha?",
     "{name}-এর এই কাজের অনুমতি নেই। অনুমতি আছে এমন স্টাফে পরিবর্তন করবেন?"},
    {"noStaffYet", "No staff yet.", "Ancora nessun membro del personale.", "এখনও কোনো স্টাফ নেই।"},
    {"leaveBlankToKeep", "Leave blank to keep the current PIN", "Lascia vuoto per mantenere il PIN attuale",
     "বর্তমান PIN রাখতে খালি রাখুন"},
    {"permissionSell", "Make sales", "Effettuare vendite", "বিক্রয় করা"},
    {"permissionIssueReturn", "Issue returns/refunds", "Effettuare resi/rimborsi", "ফেরত/রিফান্ড দেওয়া"},
    {"permissionDeleteInvoice", "Delete invoices", "Eliminare fatture", "ইনভয়েস মোছা"},
    {"permissionDeleteCustomer", "Delete customers", "Eliminare clienti", "গ্রাহক মোছা"},
    {"permissionDeleteItem", "Delete items", "Eliminare articoli", "পণ্য মোছা"},
    {"permissionManageCashSession", "Open/close the till", "Aprire/chiudere la cassa", "ক্যাশ খোলা/বন্ধ করা"},
    {"permissionCancelTab", "Cancel tabs", "Annullare conti", "ট্যাব বাতিল করা"},
    {"permissionViewDashboard", "View the dashboard", "Vedere la dashboard", "ড্যাশবোর্ড দেখা"},
    {"permissionManageBusinessSettings", "Change business settings",
     "Modificare le impostazioni dell'attività", "ব্যবসার সেটিংস পরিবর্তন করা"},
    {"permissionManageLoyaltySettings", "Edit loyalty settings", "Modificare le impostazioni fedeltà",
     "লয়্যালটি সেটিংস সম্পাদনা করা"},
    {"permissionManagePromotionSettings", "Edit promotions", "Modificare le promozioni",
     "প্রোমোশন সম্পাদনা করা"},
    {"permissionManageStaff", "Manage staff & permissions", "Gestire personale e permessi",
     "স্টাফ ও অনুমতি পরিচালনা করা"},
    {"permissionManageTables", "Manage tables", "Gestire i tavoli", "টেবিল পরিচালনা করা"},
    {"permissionManageGiftCards", "Manage gift cards", "Gestire le carte regalo", "গিফট কার্ড পরিচালনা করা"},
    {"permissionManagePurchaseOrders", "Manage purchase orders", "Gestire gli ordini d'acquisto",
     "ক্রয় আদেশ পরিচালনা করা"},
    {"setupAdminTitle", "Set up your admin account", "Configura il tuo account amministratore",
     "আপনার অ্যাডমিন অ্যাকাউন্ট তৈরি করুন"},
    {"setupAdminHint",
     "This account gets every permission, so the shop can never lock itself out. Add other staff with their "
     "own limited permissions afterward.",
     "Questo account ha tutti i permessi, così il negozio non potrà mai restare bloccato. Dopo aggiungi gli "
     "altri membri del personale, ognuno con i propri permessi limitati.",
     "এই অ্যাকাউন্টে সব অনুমতি থাকে, তাই দোকান কখনো নিজেকে আটকে ফেলবে না। পরে অন্য স্টাফদের তাদের নিজস্ব সীমিত "
     "অনুমতিসহ যোগ করুন।"},
    {"lockScreen", "Lock", "Blocca", "লক করুন"},
    {"locked", "Locked", "Bloccato", "লক করা আছে"},
    {"logout", "Log out", "Esci", "লগ আউট"},
    {"logoutQ", "Log out?", "Uscire?", "লগ আউট করবেন?"},
    {"logOutInstead", "Log out instead", "Oppure esci", "বরং লগ আউট করুন"},
    {"unlockToResume", "Unlock", "Sblocca", "আনলক করুন"},
    {"changeMyPin", "Change my PIN", "Cambia il mio PIN", "আমার PIN পরিবর্তন"},
    {"currentPinLabel", "Current PIN", "PIN attuale", "বর্তমান PIN"},
    {"pointOfSale", "Point of Sale", "Cassa", "বিক্রয় কেন্দ্র"},
    {"cart", "Cart", "Carrello", "কার্ট"},
    {"emptyCart", "Cart is empty — tap an item to add it.",
     "Il carrello è vuoto: tocca un articolo per aggiungerlo.", "কার্ট খালি — যোগ করতে একটি পণ্যে চাপুন।"},
    {"charge", "Charge", "Incassa", "পেমেন্ট নিন"},
    {"confirmPayment", "Confirm payment", "Conferma pagamento", "পেমেন্ট নিশ্চিত করুন"},
    {"noTip", "No tip", "Nessuna mancia", "টিপস নেই"},
    {"customTip", "Custom", "Personalizzata", "নিজস্ব"},
    {"clearCart", "Clear cart", "Svuota carrello", "কার্ট খালি করুন"},
    {"clearCartQ", "Clear the current cart?", "Svuotare il carrello attuale?", "বর্তমান কার্ট খালি করবেন?"},
    {"cameraUnavailable", "No camera available: type the code or use a barcode scanner.", "Nessuna fotocamera disponibile: digita il codice o usa un lettore di codici a barre.", "কোনো ক্যামেরা নেই: কোডটি লিখুন বা বারকোড স্ক্যানার ব্যবহার করুন।"},
    // Why an e-invoice could not be written.
    {"eInvoiceNoLines", "The document has no lines.", "Il documento non ha righe.", "নথিতে কোনো লাইন নেই।"},
    {"eInvoiceDiscounted", "Documents with a discount, promotion, loyalty discount or punch-card reward can't be exported as e-invoices.", "I documenti con sconto, promozione, sconto fedeltà o premio della tessera a punti non si possono esportare come fattura elettronica.", "ছাড়, প্রমোশন, লয়্যালটি ছাড় বা পাঞ্চ-কার্ড পুরস্কারসহ নথি ই-ইনভয়েস হিসেবে রপ্তানি করা যায় না।"},
    {"eInvoiceNeedsBizName", "The business name is missing.", "Manca il nome dell'attività.", "ব্যবসার নাম নেই।"},
    {"eInvoiceNeedsTaxId", "The business VAT number (Tax ID) is missing.", "Manca la partita IVA dell'attività.", "ব্যবসার ভ্যাট নম্বর (ট্যাক্স আইডি) নেই।"},
    {"eInvoiceNeedsBizAddress", "The business address is missing.", "Manca l'indirizzo dell'attività.", "ব্যবসার ঠিকানা নেই।"},
    {"eInvoiceNeedsBizPostalTown", "The business address must end with the postal code and town, e.g. \"Via Roma 1, 00184 Roma\".", "L'indirizzo dell'attività deve terminare con CAP e comune, ad es. \"Via Roma 1, 00184 Roma\".", "ব্যবসার ঠিকানার শেষে পোস্টাল কোড ও শহর থাকতে হবে, যেমন \"Via Roma 1, 00184 Roma\"।"},
    {"eInvoiceNeedsCustomerVatId", "The customer has no VAT number.", "Il cliente non ha la partita IVA.", "গ্রাহকের কোনো ভ্যাট নম্বর নেই।"},
    {"eInvoiceNeedsCustomerPostalTown", "The customer's address must end with the postal code and town, e.g. \"Via Roma 1, 00184 Roma\".", "L'indirizzo del cliente deve terminare con CAP e comune, ad es. \"Via Roma 1, 00184 Roma\".", "গ্রাহকের ঠিকানার শেষে পোস্টাল কোড ও শহর থাকতে হবে, যেমন \"Via Roma 1, 00184 Roma\"।"},
    {"eInvoiceNoBizScheme", "PEPPOL has no electronic address for VAT numbers of the business country.", "PEPPOL non prevede un indirizzo elettronico per le partite IVA del paese dell'attività.", "ব্যবসার দেশের ভ্যাট নম্বরের জন্য PEPPOL-এ কোনো ইলেকট্রনিক ঠিকানা নেই।"},
    {"eInvoiceNoCustomerScheme", "PEPPOL has no electronic address for VAT numbers of the customer's country.", "PEPPOL non prevede un indirizzo elettronico per le partite IVA del paese del cliente.", "গ্রাহকের দেশের ভ্যাট নম্বরের জন্য PEPPOL-এ কোনো ইলেকট্রনিক ঠিকানা নেই।"},
    {"eInvoiceNeedsBizPhone", "The business phone is missing (required between German businesses).", "Manca il telefono dell'attività (obbligatorio tra aziende tedesche).", "ব্যবসার ফোন নম্বর নেই (জার্মান ব্যবসার মধ্যে আবশ্যক)।"},
    {"eInvoiceNeedsBizEmail", "The business e-mail is missing (required between German businesses).", "Manca l'e-mail dell'attività (obbligatoria tra aziende tedesche).", "ব্যবসার ই-মেইল নেই (জার্মান ব্যবসার মধ্যে আবশ্যক)।"},
    {"eInvoiceNeedsIban", "The business IBAN is missing (required between German businesses).", "Manca l'IBAN dell'attività (obbligatorio tra aziende tedesche).", "ব্যবসার IBAN নেই (জার্মান ব্যবসার মধ্যে আবশ্যক)।"},
    {"eInvoiceFatturaPaText", "FatturaPA takes Latin letters only and limited lengths: check the document number (at most 10 characters), the names, the addresses and the line names.", "FatturaPA accetta solo caratteri latini e lunghezze limitate: controlla il numero del documento (al massimo 10 caratteri), i nomi, gli indirizzi e i nomi delle righe.", "FatturaPA শুধু লাতিন অক্ষর ও সীমিত দৈর্ঘ্য নেয়: নথির নম্বর (সর্বোচ্চ ১০ অক্ষর), নাম, ঠিকানা ও লাইনের নাম দেখুন।"},
    // Texts of the shared screen parts.
    {"back", "Back", "Indietro", "ফিরে যান"},
    // (end of the texts of the shared screen parts)
    // Texts of the start-up and staff screens.
    {"dbProblemTitle", "Tillora can't open its database", "Tillora non riesce ad aprire il suo database",
     "Tillora তার ডেটাবেস খুলতে পারছে না"},
    {"dbProblemNewer",
     "This database file was saved by a newer version of Tillora. Install that version, or a later one, to "
     "open it. Nothing was changed.",
     "Questo file di database è stato salvato da una versione più recente di Tillora. Installa quella "
     "versione, o una successiva, per aprirlo. Non è stato modificato nulla.",
     "এই ডেটাবেস ফাইলটি Tillora-র একটি নতুন সংস্করণে সংরক্ষিত হয়েছে। এটি খুলতে সেই সংস্করণ বা তার পরের কোনো "
     "সংস্করণ ইনস্টল করুন। কিছুই পরিবর্তন করা হয়নি।"},
    {"dbProblemUnreadable",
     "This file can't be read as a Tillora database: it is damaged or it is not a database. Move it to "
     "another folder to start anew with an empty database, or put a backup copy in its place, then try "
     "again. Nothing was changed.",
     "Questo file non può essere letto come database di Tillora: è danneggiato oppure non è un database. "
     "Spostalo in un'altra cartella per ricominciare con un database vuoto, oppure mettine al suo posto una "
     "copia di backup, poi riprova. Non è stato modificato nulla.",
     "এই ফাইলটি Tillora-র ডেটাবেস হিসেবে পড়া যাচ্ছে না: এটি নষ্ট অথবা এটি কোনো ডেটাবেস নয়। খালি ডেটাবেস দিয়ে "
     "নতুন করে শুরু করতে এটি অন্য ফোল্ডারে সরিয়ে দিন, অথবা এর জায়গায় একটি ব্যাকআপ কপি রাখুন, তারপর আবার চেষ্টা করুন। "
     "কিছুই পরিবর্তন করা হয়নি।"},
    {"dbProblemNotWritable",
     "Tillora may not write to the folder of this database file. Give your user account permission to write "
     "to that folder (and to the file, if it exists), then try again.",
     "Tillora non ha il permesso di scrivere nella cartella di questo file di database. Concedi al tuo "
     "account utente il permesso di scrivere in quella cartella (e nel file, se esiste), poi riprova.",
     "এই ডেটাবেস ফাইলের ফোল্ডারে Tillora লিখতে পারছে না। আপনার ব্যবহারকারী অ্যাকাউন্টকে সেই ফোল্ডারে (এবং ফাইলটি "
     "থাকলে তাতেও) লেখার অনুমতি দিন, তারপর আবার চেষ্টা করুন।"},
    {"dbProblemOther",
     "Tillora couldn't open this database file. Check that the disk is connected and not full, then try "
     "again.",
     "Tillora non è riuscito ad aprire questo file di database. Controlla che il disco sia collegato e non "
     "sia pieno, poi riprova.",
     "Tillora এই ডেটাবেস ফাইলটি খুলতে পারেনি। ডিস্কটি সংযুক্ত আছে এবং পূর্ণ নয় কিনা দেখে নিন, তারপর আবার চেষ্টা "
     "করুন।"},
    {"dbFile", "Database file", "File del database", "ডেটাবেস ফাইল"},
    {"errorDetails", "Details", "Dettagli", "বিস্তারিত"},
    {"tryAgain", "Try again", "Riprova", "আবার চেষ্টা করুন"},
    {"staffLockout", "Not saved: at least one active staff member must keep “Manage staff & permissions”.",
     "Non salvato: almeno un membro attivo del personale deve mantenere “Gestire personale e permessi”.",
     "সংরক্ষণ হয়নি: অন্তত একজন সক্রিয় স্টাফ সদস্যের “স্টাফ ও অনুমতি পরিচালনা করা” অনুমতি থাকতে হবে।"},
    // (end of the texts of the start-up and staff screens)
    // Texts of the printed and exported documents.
    {"eInvoiceReturn",
     "A return can't be exported as an e-invoice: it refunds the customer, it is not an invoice.",
     "Un reso non si può esportare come fattura elettronica: rimborsa il cliente, non è una fattura.",
     "ফেরত ই-ইনভয়েস হিসেবে রপ্তানি করা যায় না: এটি গ্রাহককে টাকা ফেরত দেয়, এটি ইনভয়েস নয়।"},
    {"eInvoiceTotalMismatch", "The document's stored total does not match its lines and tax.",
     "Il totale salvato del documento non corrisponde alle righe e all'imposta.",
     "নথির সংরক্ষিত মোট তার লাইন ও করের সঙ্গে মেলে না।"},
    {"eInvoiceNegativePrice", "A line has a negative price, which a PEPPOL invoice can't hold.",
     "Una riga ha un prezzo negativo, che una fattura PEPPOL non ammette.",
     "একটি লাইনের দাম ঋণাত্মক, যা PEPPOL ইনভয়েসে রাখা যায় না।"},
    {"eInvoiceNegativeRate", "A line has a VAT rate below 0 %, which an e-invoice can't hold.",
     "Una riga ha un'aliquota IVA inferiore a 0 %, che una fattura elettronica non ammette.",
     "একটি লাইনের ভ্যাট হার ০ %-এর কম, যা ই-ইনভয়েসে রাখা যায় না।"},
    {"eInvoiceRateAbove100", "A line has a VAT rate above 100 %, which FatturaPA can't hold.",
     "Una riga ha un'aliquota IVA superiore al 100 %, che FatturaPA non ammette.",
     "একটি লাইনের ভ্যাট হার ১০০ %-এর বেশি, যা FatturaPA-তে রাখা যায় না।"},
    {"eInvoiceGreekSeller",
     "PEPPOL invoices of a seller in Greece need the Greek six-part invoice number and the MARK number of "
     "the tax authority, which this program does not hold.",
     "Le fatture PEPPOL di un venditore in Grecia richiedono il numero di fattura greco in sei parti e il "
     "numero MARK dell'autorità fiscale, che questo programma non gestisce.",
     "গ্রিসের বিক্রেতার PEPPOL ইনভয়েসে গ্রিসের ছয় অংশের ইনভয়েস নম্বর ও কর কর্তৃপক্ষের MARK নম্বর লাগে, যা এই "
     "প্রোগ্রামে রাখা হয় না।"},
    {"eInvoiceNeedsIbanDutch", "The business IBAN is missing (required for a seller in the Netherlands).",
     "Manca l'IBAN dell'attività (obbligatorio per un venditore nei Paesi Bassi).",
     "ব্যবসার IBAN নেই (নেদারল্যান্ডসের বিক্রেতার জন্য আবশ্যক)।"},
    {"eInvoiceFpaNumber",
     "FatturaPA: the document number must be at most 20 characters, without accented letters or signs "
     "outside plain Latin.",
     "FatturaPA: il numero del documento deve avere al massimo 20 caratteri, senza lettere accentate né "
     "segni fuori dal latino di base.",
     "FatturaPA: নথির নম্বর সর্বোচ্চ ২০ অক্ষরের হতে হবে, সাধারণ লাতিনের বাইরের কোনো অক্ষর বা চিহ্ন ছাড়া।"},
    {"eInvoiceFpaBizName", "FatturaPA: the business name must be at most 80 characters, in Latin letters.",
     "FatturaPA: il nome dell'attività deve avere al massimo 80 caratteri, in lettere latine.",
     "FatturaPA: ব্যবসার নাম সর্বোচ্চ ৮০ অক্ষরের ও লাতিন অক্ষরে হতে হবে।"},
    {"eInvoiceFpaBizAddress",
     "FatturaPA: the street and the town of the business address must be at most 60 characters each, in "
     "Latin letters.",
     "FatturaPA: la via e il comune dell'indirizzo dell'attività devono avere al massimo 60 caratteri "
     "ciascuno, in lettere latine.",
     "FatturaPA: ব্যবসার ঠিকানার রাস্তা ও শহর প্রতিটি সর্বোচ্চ ৬০ অক্ষরের ও লাতিন অক্ষরে হতে হবে।"},
    {"eInvoiceFpaCustomerName",
     "FatturaPA: the customer's name must be at most 80 characters, in Latin letters.",
     "FatturaPA: il nome del cliente deve avere al massimo 80 caratteri, in lettere latine.",
     "FatturaPA: গ্রাহকের নাম সর্বোচ্চ ৮০ অক্ষরের ও লাতিন অক্ষরে হতে হবে।"},
    {"eInvoiceFpaCustomerAddress",
     "FatturaPA: the street and the town of the customer's address must be at most 60 characters each, in "
     "Latin letters.",
     "FatturaPA: la via e il comune dell'indirizzo del cliente devono avere al massimo 60 caratteri "
     "ciascuno, in lettere latine.",
     "FatturaPA: গ্রাহকের ঠিকানার রাস্তা ও শহর প্রতিটি সর্বোচ্চ ৬০ অক্ষরের ও লাতিন অক্ষরে হতে হবে।"},
    {"eInvoiceFpaLineName", "FatturaPA: every line name must be at most 1000 characters, in Latin letters.",
     "FatturaPA: ogni nome di riga deve avere al massimo 1000 caratteri, in lettere latine.",
     "FatturaPA: প্রতিটি লাইনের নাম সর্বোচ্চ ১০০০ অক্ষরের ও লাতিন অক্ষরে হতে হবে।"},
    {"buyerVatNumber", "VAT number", "Partita IVA", "ভ্যাট নম্বর"},
    // (end of the texts of the printed and exported documents)
    // Texts of the register and checkout.
    {"cashSessionRequired", "Open the till before recording a sale.",
     "Apri la cassa prima di registrare una vendita.", "বিক্রয় রেকর্ড করার আগে ক্যাশ খুলুন।"},
    {"saleNotRecorded", "The sale was not recorded", "La vendita non è stata registrata",
     "বিক্রয়টি রেকর্ড হয়নি"},
    {"registerReadFailed", "Couldn't read from the database", "Impossibile leggere dal database",
     "ডেটাবেস থেকে পড়া যায়নি"},
    // (end of the texts of the register and checkout)
    // Texts of the document list and detail screen.
    {"paymentQrTooLong", "This payment information is too long for a QR code.",
     "Questi dati di pagamento sono troppo lunghi per un codice QR.",
     "এই পেমেন্টের তথ্য QR কোডের জন্য খুব দীর্ঘ।"},
    // (end of the texts of the document list and detail screen)
    // Texts of the invoice editor, tiles and customer display.
    {"editorReturnReadOnly", "A return can't be changed here: record a new return instead.",
     "Un reso non si può modificare qui: registra invece un nuovo reso.",
     "ফেরত এখানে পরিবর্তন করা যায় না: এর বদলে নতুন একটি ফেরত নথিভুক্ত করুন।"},
    {"editorUnstorableRow",
     "A row with an amount has no name or a quantity below 0: name it, correct its quantity or remove it.",
     "Una riga con un importo non ha nome o ha una quantità sotto 0: dalle un nome, correggi la quantità o "
     "eliminala.",
     "একটি সারিতে টাকার পরিমাণ আছে কিন্তু নাম নেই বা পরিমাণ ০-এর কম: নাম দিন, পরিমাণ ঠিক করুন বা সারিটি মুছুন।"},
    {"editorCustomerReadFailed", "The customer of this document could not be read, so it can't be saved:",
     "Impossibile leggere il cliente di questo documento, quindi non si può salvare:",
     "এই নথির গ্রাহকের তথ্য পড়া যায়নি, তাই এটি সংরক্ষণ করা যাবে না:"},
    {"editorSaveFailed", "The document could not be saved:", "Impossibile salvare il documento:",
     "নথিটি সংরক্ষণ করা যায়নি:"},
    {"editorDocumentMissing", "This document no longer exists.", "Questo documento non esiste più.",
     "এই নথিটি আর নেই।"},
    {"editorDocumentReadFailed", "The document could not be read:",
     "Impossibile leggere il documento:", "নথিটি পড়া যায়নি:"},
    // (end of the texts of the invoice editor, tiles and customer display)
    // Texts of the return editor.
    // (end of the texts of the return editor)
    // Texts of tabs, floor plan and tables.
    {"tabNotSaved", "The tab was not saved", "Il conto non è stato salvato", "ট্যাবটি সংরক্ষণ করা হয়নি"},
    {"tabNotLoaded", "The tab could not be opened", "Impossibile aprire il conto", "ট্যাবটি খোলা যায়নি"},
    // (end of the texts of tabs, floor plan and tables)
    // Texts of the dashboard and cash reconciliation.
    {"dateRangeOk", "OK", "OK", "ঠিক আছে"},
    // (end of the texts of the dashboard and cash reconciliation)
    // Texts of items and customers.
    // (end of the texts of items and customers)
    // Texts of gift cards and purchase orders.
    {"purchaseOrderMissing", "This purchase order no longer exists.", "Questo ordine d'acquisto non esiste più.", "এই ক্রয় আদেশটি আর নেই।"},
    // (end of the texts of gift cards and purchase orders)
    // Texts of the settings screens.
    {"loyaltyNumberInvalid", "Enter a number with a point as the decimal separator, such as 0.5.",
     "Inserisci un numero con il punto come separatore decimale, per esempio 0.5.",
     "দশমিক বিভাজক হিসেবে বিন্দু দিয়ে একটি সংখ্যা লিখুন, যেমন 0.5।"},
    {"loyaltyWholeNumberInvalid", "Enter a whole number, such as 10.", "Inserisci un numero intero, per esempio 10.",
     "একটি পূর্ণ সংখ্যা লিখুন, যেমন 10।"},
    // (end of the texts of the settings screens)
    // Texts of the register, checkout and tabs mends.
    {"itemNotAddedWhileCharging", "Not added while the sale is being charged",
     "Non aggiunto mentre la vendita è in pagamento", "বিক্রয়ের মূল্য নেওয়ার সময় যোগ করা হয়নি"},
    {"itemNotAddedWhileTabLoads", "Not added while a tab is loading", "Non aggiunto mentre si carica un conto",
     "ট্যাব লোড হওয়ার সময় যোগ করা হয়নি"},
    // (end of the texts of the register, checkout and tabs mends)
    // Texts of the invoice editor, pricing and field mends.
    {"discountBelowZero", "A discount can't be below 0: it counts as 0.",
     "Uno sconto non può essere inferiore a 0: conta come 0.", "ছাড় ০-এর কম হতে পারে না: এটি ০ ধরা হয়।"},
    {"tipBelowZero", "A tip can't be below 0: it counts as 0.",
     "Una mancia non può essere inferiore a 0: conta come 0.", "টিপ ০-এর কম হতে পারে না: এটি ০ ধরা হয়।"},
    {"discountCapped", "No more can be taken off this sale. The discount counts as:",
     "Non si può scontare di più su questa vendita. Lo sconto conta come:",
     "এই বিক্রয় থেকে এর বেশি ছাড় দেওয়া যায় না। গণ্য ছাড়:"},
    {"quickSaleReadFailed", "The quick-sale tiles could not be read, so they can't be changed now:",
     "Impossibile leggere i riquadri di vendita rapida, quindi ora non si possono modificare:",
     "দ্রুত বিক্রয়ের টাইলগুলো পড়া যায়নি, তাই এখন এগুলো পরিবর্তন করা যাবে না:"},
    {"qtyBelowZero", "Enter a quantity of 0 or more.", "Inserisci una quantità pari o superiore a 0.",
     "0 বা তার বেশি একটি পরিমাণ লিখুন।"},
    // (end of the texts of the invoice editor, pricing and field mends)
    // Texts of the e-invoice mends.
    {"eInvoiceNumberControl",
     "The document number holds a control character (such as a tab or a line break), which an e-invoice "
     "can't hold: leaving it out would give the number of another document.",
     "Il numero del documento contiene un carattere di controllo (come una tabulazione o un a capo), che una "
     "fattura elettronica non può contenere: toglierlo darebbe il numero di un altro documento.",
     "নথির নম্বরে একটি নিয়ন্ত্রণ অক্ষর (যেমন ট্যাব বা লাইন ভাঙা) আছে, যা ই-ইনভয়েসে রাখা যায় না: এটি বাদ দিলে "
     "অন্য নথির নম্বর হয়ে যাবে।"},
    {"eInvoiceReceipt", "A receipt can't be exported as an e-invoice: only an invoice can.",
     "Uno scontrino non si può esportare come fattura elettronica: solo una fattura.",
     "রসিদ ই-ইনভয়েস হিসেবে রপ্তানি করা যায় না: শুধু ইনভয়েস করা যায়।"},
    {"prefixControlCharacter",
     "The document number prefix can't hold control characters such as tabs or line breaks. Nothing was "
     "saved.",
     "Il prefisso del numero documento non può contenere caratteri di controllo come tabulazioni o a capo. "
     "Non è stato salvato nulla.",
     "নথি নম্বরের প্রিফিক্সে ট্যাব বা লাইন ভাঙার মতো নিয়ন্ত্রণ অক্ষর থাকতে পারে না। কিছুই সংরক্ষণ করা হয়নি।"},
    // (end of the texts of the e-invoice mends)
    // Texts of the receipt, PDF and payment QR mends.
    {"punchCardReward", "Punch-card reward", "Omaggio tessera", "পাঞ্চ-কার্ড পুরস্কার"},
    // (end of the texts of the receipt, PDF and payment QR mends)
    // Texts of the data safety mends.
    {"dbBusy",
     "Another program is using the database and did not let go of it in time. Close that program, or wait "
     "until it has finished, then try again.",
     "Un altro programma sta usando il database e non lo ha liberato in tempo. Chiudi quel programma, o "
     "attendi che abbia finito, poi riprova.",
     "অন্য একটি প্রোগ্রাম ডেটাবেস ব্যবহার করছে এবং সময়মতো ছেড়ে দেয়নি। সেই প্রোগ্রামটি বন্ধ করুন, অথবা সেটির কাজ "
     "শেষ হওয়া পর্যন্ত অপেক্ষা করুন, তারপর আবার চেষ্টা করুন।"},
    {"dbInUseTitle", "Tillora is already open", "Tillora è già aperto", "Tillora ইতিমধ্যে খোলা আছে"},
    {"dbInUse",
     "Another Tillora is already working with this database. Use the Tillora window that is open, or close "
     "it and start Tillora again.",
     "Un altro Tillora sta già lavorando con questo database. Usa la finestra di Tillora già aperta, oppure "
     "chiudila e avvia di nuovo Tillora.",
     "আরেকটি Tillora ইতিমধ্যে এই ডেটাবেস নিয়ে কাজ করছে। খোলা থাকা Tillora উইন্ডোটি ব্যবহার করুন, অথবা সেটি বন্ধ "
     "করে আবার Tillora চালু করুন।"},
    {"dbReadOnly",
     "The database file is read-only: sales can't be saved. Make the file writable, then start Tillora again.",
     "Il file del database è di sola lettura: le vendite non possono essere salvate. Rendi il file "
     "scrivibile, poi avvia di nuovo Tillora.",
     "ডেটাবেস ফাইলটি শুধু পড়ার জন্য: বিক্রয় সংরক্ষণ করা যাবে না। ফাইলটিতে লেখার অনুমতি দিন, তারপর আবার Tillora "
     "চালু করুন।"},
    // (end of the texts of the data safety mends)
    // Texts of the readable lists and numbers mends.
    {"rowsPartlyRead", "Rows that could not be read in full:", "Righe che non è stato possibile leggere per intero:",
     "যে সারিগুলো পুরোপুরি পড়া যায়নি:"},
    {"punchTargetTooSmall", "Enter a whole number of at least 1.", "Inserisci un numero intero pari almeno a 1.",
     "কমপক্ষে 1 এমন একটি পূর্ণ সংখ্যা লিখুন।"},
    // (end of the texts of the readable lists and numbers mends)
    // Texts of the item, promotion and picture form checks.
    {"fieldNotANumber", "Enter a number, such as 2.50 or 2,50.", "Inserisci un numero, per esempio 2,50 o 2.50.",
     "একটি সংখ্যা লিখুন, যেমন 2.50 বা 2,50।"},
    {"itemNameRequired", "Enter the item's name.", "Inserisci il nome dell'articolo.", "পণ্যের নাম লিখুন।"},
    {"pictureUnreadable", "This file can't be read as a picture. Choose a picture file, such as a PNG or JPEG.",
     "Questo file non si può leggere come immagine. Scegli un file di immagine, per esempio PNG o JPEG.",
     "এই ফাইলটি ছবি হিসেবে পড়া যায় না। একটি ছবির ফাইল বাছাই করুন, যেমন PNG বা JPEG।"},
    // (end of the texts of the item, promotion and picture form checks)
    // Texts of the cash, table, order and gift-card form checks.
    {"typedNumberInvalid", "Enter a number, such as 12.50.", "Inserisci un numero, per esempio 12,50.",
     "একটি সংখ্যা লিখুন, যেমন 12.50।"},
    {"typedNegativeNumberInvalid", "Enter a number, such as -12.50.",
     "Inserisci un numero, per esempio -12,50.", "একটি সংখ্যা লিখুন, যেমন -12.50।"},
    {"amountNotAboveZero", "Enter an amount above 0.", "Inserisci un importo maggiore di 0.",
     "0-এর বেশি টাকার পরিমাণ লিখুন।"},
    {"qtyNotAboveZero", "Enter a quantity above 0.", "Inserisci una quantità maggiore di 0.",
     "0-এর বেশি একটি পরিমাণ লিখুন।"},
    // (end of the texts of the cash, table, order and gift-card form checks)
    // Texts of the dialogs that fit the screen.
    // (end of the texts of the dialogs that fit the screen)
    // Texts of the lists, tiles and cancel questions.
    {"keepTab", "Keep tab", "Mantieni il conto", "ট্যাব রাখুন"},
    {"confirmCancelTab", "Cancel tab", "Annulla il conto", "ট্যাব বাতিল করুন"},
    {"keepOrder", "Keep order", "Mantieni l'ordine", "আদেশ রাখুন"},
    {"confirmCancelOrder", "Cancel order", "Annulla l'ordine", "আদেশ বাতিল করুন"},
    // (end of the texts of the lists, tiles and cancel questions)
    // Texts of the small back-office fixes.
    {"lastDayBeforeFirst", "The last day is before the first day. Choose a day on or after it.",
     "L'ultimo giorno è precedente al primo. Scegli un giorno uguale o successivo.",
     "শেষ দিনটি প্রথম দিনের আগে। সেই দিন বা তার পরের একটি দিন বেছে নিন।"},
    // (end of the texts of the small back-office fixes)
    // Texts of the numbering, lock and read mends.
    {"numbersUsedUp",
     "No new document number can be given: the counter has reached its largest value. Nothing was saved.",
     "Non è possibile assegnare un nuovo numero di documento: il contatore ha raggiunto il suo valore "
     "massimo. Non è stato salvato nulla.",
     "নতুন কোনো নথি নম্বর দেওয়া যাচ্ছে না: কাউন্টার তার সর্বোচ্চ মানে পৌঁছে গেছে। কিছুই সংরক্ষণ করা হয়নি।"},
    {"dbWriteRefused",
     "The database can't be written: sales can't be saved. Give your user account permission to write to "
     "the database's folder and check that the disk is not full, then start Tillora again.",
     "Il database non può essere scritto: le vendite non possono essere salvate. Concedi al tuo account "
     "utente il permesso di scrivere nella cartella del database e controlla che il disco non sia pieno, poi "
     "avvia di nuovo Tillora.",
     "ডেটাবেসে লেখা যাচ্ছে না: বিক্রয় সংরক্ষণ করা যাবে না। আপনার ব্যবহারকারী অ্যাকাউন্টকে ডেটাবেসের ফোল্ডারে লেখার "
     "অনুমতি দিন এবং ডিস্কটি পূর্ণ নয় কিনা দেখে নিন, তারপর আবার Tillora চালু করুন।"},
    {"dbInUseElsewhereTitle", "Tillora is open on another computer", "Tillora è aperto su un altro computer",
     "Tillora অন্য একটি কম্পিউটারে খোলা আছে"},
    {"dbInUseElsewhere",
     "Tillora on another computer is working with this database, or was when that computer stopped. If "
     "Tillora is no longer open there, take the database over to work with it here.",
     "Tillora su un altro computer sta lavorando con questo database, o lo stava facendo quando quel "
     "computer si è fermato. Se Tillora non è più aperto lì, prendi in carico il database per lavorarci qui.",
     "অন্য একটি কম্পিউটারের Tillora এই ডেটাবেস নিয়ে কাজ করছে, অথবা সেই কম্পিউটারটি বন্ধ হওয়ার সময় করছিল। "
     "সেখানে Tillora আর খোলা না থাকলে, এখানে কাজ করার জন্য ডেটাবেসটির দায়িত্ব নিন।"},
    {"dbLockComputer", "Computer", "Computer", "কম্পিউটার"},
    {"dbTakeOver", "Take over", "Prendi in carico", "দায়িত্ব নিন"},
    {"dbTakeOverFailed",
     "The database could not be taken over. Close Tillora on the other computer, then try again.",
     "Non è stato possibile prendere in carico il database. Chiudi Tillora sull'altro computer, poi riprova.",
     "ডেটাবেসটির দায়িত্ব নেওয়া যায়নি। অন্য কম্পিউটারে Tillora বন্ধ করুন, তারপর আবার চেষ্টা করুন।"},
    {"listNotRead", "The list could not be read.", "Non è stato possibile leggere l'elenco.",
     "তালিকাটি পড়া যায়নি।"},
    {"readProblemDamaged",
     "The database file is damaged or is not a database. Put a backup copy in its place, then start "
     "Tillora again.",
     "Il file del database è danneggiato oppure non è un database. Mettine al suo posto una copia di "
     "backup, poi avvia di nuovo Tillora.",
     "ডেটাবেস ফাইলটি নষ্ট অথবা এটি কোনো ডেটাবেস নয়। এর জায়গায় একটি ব্যাকআপ কপি রাখুন, তারপর আবার Tillora চালু "
     "করুন।"},
    {"readProblemOther",
     "The database file could not be read. Check that the disk is connected, then try again.",
     "Non è stato possibile leggere il file del database. Controlla che il disco sia collegato, poi riprova.",
     "ডেটাবেস ফাইলটি পড়া যায়নি। ডিস্কটি সংযুক্ত আছে কিনা দেখে নিন, তারপর আবার চেষ্টা করুন।"},
    {"tabFiguresUnreadable",
     "This tab has a line whose quantity or price can't be read, so it can't be charged. Nothing was "
     "changed.",
     "Questo conto ha una riga di cui non si può leggere la quantità o il prezzo, quindi non può essere "
     "incassato. Non è stato modificato nulla.",
     "এই ট্যাবে এমন একটি লাইন আছে যার পরিমাণ বা দাম পড়া যাচ্ছে না, তাই এটি চার্জ করা যাবে না। কিছুই পরিবর্তন করা "
     "হয়নি।"},
    // (end of the texts of the numbering, lock and read mends)
};

// Gives the one hash from key to table row, building it on the first call. Every later call
// returns the same object. `lookup`, and so `t`, goes through here on each call, which turns
// finding a key into a hash probe instead of a walk over several hundred rows. The returned
// reference stays valid for the whole program, since it refers to a function-local static.
const QHash<QString, const Entry *> &index()
{
    // The static is set up by a lambda that runs exactly once. The language guarantees that if
    // several threads make the first call together, one of them builds the hash and the others
    // wait for it. After that the hash is only read, never changed, so concurrent `lookup` calls
    // share it without a lock of their own.
    static const QHash<QString, const Entry *> idx = [] {
        // A local hash is filled and then returned, so the static `idx` becomes visible to other
        // callers only once it is complete. No caller can ever see a half-filled index.
        QHash<QString, const Entry *> h;
        // Each row is visited in table order, and each key is stored with the address of its row
        // inside `kTable`. The address stays valid because the array lives as long as the program.
        // If a key appeared on two rows, `QHash::insert` would replace the first entry, so the
        // later row would be the one `lookup` finds, while `keys()` would still list the key
        // twice.
        for (const Entry &e : kTable)
            h.insert(QString::fromUtf8(e.key), &e);
        // The finished hash is returned by value into the static. From this point on the index
        // never changes: a row added to the table only takes part after the program is rebuilt.
        return h;
    }();
    // The same reference is returned to every caller. Callers only read through it; it is declared
    // const, so no caller can change the hash.
    return idx;
}

} // namespace

namespace L10n {

// The database worker forms its messages in the interface language too, so the language is read
// under a lock.
QString language()
{
    // Held to the end of the function, so the copy made on the return line below is taken while no
    // `setLanguage` can be replacing the string. Without it, a read on the database worker's
    // thread could overlap a write on the interface thread.
    QMutexLocker lock(&g_languageLock);
    // Returned as a copy, not a reference, so the caller keeps a value that stays fixed even if
    // the language changes right after the lock is released. `t` relies on this: it reads the
    // language once and looks a key up with that one value.
    return g_language;
}
// Replaces the interface language. Only texts fetched afterwards follow it. The value is not
// checked against `languages()`: an unknown code makes `t` return English texts, and makes `money`
// use the English notation, since that only changes for "it".
void setLanguage(const QString &code)
{
    // Taken so the assignment below cannot overlap a `language()` copy made on another thread.
    QMutexLocker lock(&g_languageLock);
    // A plain assignment of the new code. Nothing is rebuilt, because the index maps keys only and
    // the column is chosen on every lookup.
    g_language = code;
}

// The codes that have a column in the table, in the order of the `Entry` fields: English, Italian,
// Bengali. `lookup` recognises exactly these three. If a column is added to `Entry`, it has to be
// added both here and in `lookup`, or it can never be asked for.
QStringList languages() { return {QStringLiteral("en"), QStringLiteral("it"), QStringLiteral("bn")}; }

// Lists every key of the table, one per row, in table order, the same order `index()` is built in.
QStringList keys()
{
    // Filled fresh on each call, so callers may change the list they get back without affecting
    // the table or the index.
    QStringList out;
    // The keys are read straight from `kTable`, not from the hash, so the order is the table's own
    // and a key repeated on two rows would appear twice. The hash keeps only the last of such a
    // pair.
    for (const Entry &e : kTable)
        out << QString::fromUtf8(e.key);
    // Returns the full list. An empty table would give an empty list.
    return out;
}

// Gives the text of one key in one language, read from the row found through `index()`. It returns
// a null QString in two cases: the key has no row, or the language code is not one of "en", "it"
// or "bn". `t` uses that null to decide to fall back. For example, lookup("it", "save") gives
// "Salva", and lookup("fr", "save") gives a null string.
QString lookup(const QString &lang, const QString &key)
{
    // `QHash::value` returns a default-constructed value for an absent key, here a null pointer.
    // No entry is inserted, so unknown keys never grow the hash and the shared index stays
    // read-only.
    const Entry *e = index().value(key);
    // No row has this key. The null string returned here tells the caller "not found", and `t`
    // goes on to try English, which also misses, and finally returns the key itself.
    if (!e)
        return {};
    // The language is compared case-sensitively, so "EN" or "en-GB" would not match here or below.
    // They would end at the last return, the same as a language with no column.
    if (lang == QLatin1String("en"))
        return QString::fromUtf8(e->en);
    // Italian column. Each branch builds a fresh QString from the row's UTF-8 bytes, so the caller
    // owns its copy and the table itself is never changed.
    if (lang == QLatin1String("it"))
        return QString::fromUtf8(e->it);
    // Bengali column, the last of the three columns in `Entry`.
    if (lang == QLatin1String("bn"))
        return QString::fromUtf8(e->bn);
    // A language with no column gives a null string, the same signal as an unknown key. `t` then
    // falls back to English, so asking for "fr" shows the English texts and not the keys.
    return {};
}

// Builds the key index right away instead of on the first lookup. After it has run, every later
// `index()` call only returns the ready hash, so the first text fetched on any thread does not pay
// for reading the whole table.
void prepare()
{
    // Called only for its effect of constructing the static. The returned reference is not needed
    // here.
    index();
}

// The text a screen shows for `key`, tried in three steps: the current language, then English,
// then the key itself. Examples with the language set to "it": t("save") gives "Salva". With the
// language set to "fr", the first lookup is null, so t("save") gives "Save". With any language,
// t("noSuchKey") gives "noSuchKey". The result is never null.
QString t(const QString &key)
{
    // The language is read once and that one value is used for this lookup. A `setLanguage` on
    // another thread cannot make a single call mix languages, and the lock is not held during the
    // lookup.
    QString s = lookup(language(), key);
    // Only a null string means "no text here". A string that is not null is returned as found,
    // whatever its length.
    if (!s.isNull())
        return s;
    // English is the fallback for any language without a column. When the current language is
    // already "en", this step repeats the first lookup and gets the same null, so the search goes
    // on to the key.
    s = lookup(QStringLiteral("en"), key);
    // Reached when the key has a row but the current language gave nothing, which happens for a
    // language code with no column. The English text is returned in that case.
    if (!s.isNull())
        return s;
    // No row has this key in any language. The key itself is returned, so the screen shows the
    // key's name in place of blank space.
    return key;
}

} // namespace L10n
