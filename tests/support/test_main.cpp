#include "base/program_modules.h"
#include "test_support.h"
#include "widgets/scroll_bar_style.h"
#include "widgets/single_line_fields.h"
#include "widgets/wheel_guard.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Test programs also run at discovery time, outside CTest's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testsupport::prepareEnvironment();
    QApplication app(argc, argv);
    program_modules::setFolder(QStringLiteral(TILLORA_MODULE_DIR));
    // As the program itself does, so screens are tested with the fields they run with.
    installSingleLineFields(app);
    installWheelGuard(app);
    installScrollBarStyle(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
