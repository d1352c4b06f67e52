#pragma once

#include <QIcon>

// The pictures of the invoice editor and the tile editor, drawn from small vector shapes
// compiled into the program, so they look the same on every machine.
enum class EditorIcon
{
    Plus,
    Check,
    Close,
    DragHandle,
    GridFilled,
    GridOutlined,
    BarcodeReader,
    ScannerOutline,
    Camera,
    Calendar,
    Person,
    PersonAdd,
    Shop,
    Tag,
    Edit,
    List,
    Search,
};

QIcon editorIcon(EditorIcon icon);
