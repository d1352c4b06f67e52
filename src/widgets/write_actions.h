#pragma once

class AppDb;
class QWidget;

// Keeps an action that writes to the database (Charge, Save, add, delete, ...) from being offered
// while the file can't be written, which the shell's red strip says: once the database has
// answered that, `action` is disabled (and faded) and stays so whatever its screen's own checks
// would enable, so no sale is rung up only to fail at the end.
void offerOnlyWhenWritable(QWidget *action, AppDb &db);
