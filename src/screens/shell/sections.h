#pragma once

class HomeShell;
class QWidget;

// The screens of the shell's six sections (HomeShell::SectionFactory). A section whose screen
// is not part of the build yet answers null, and the shell shows its stand-in.
QWidget *makeSection(int index, HomeShell *shell);
