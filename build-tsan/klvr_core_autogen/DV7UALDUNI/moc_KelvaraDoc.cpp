/****************************************************************************
** Meta object code from reading C++ file 'KelvaraDoc.h'
**
** Created by: The Qt Meta Object Compiler version 68 (Qt 6.4.2)
**
** WARNING! All changes made in this file will be lost!
*****************************************************************************/

#include <memory>
#include "../../../document/KelvaraDoc.h"
#include <QtCore/qmetatype.h>
#if !defined(Q_MOC_OUTPUT_REVISION)
#error "The header file 'KelvaraDoc.h' doesn't include <QObject>."
#elif Q_MOC_OUTPUT_REVISION != 68
#error "This file was generated using the moc from 6.4.2. It"
#error "cannot be used with the include files from this version of Qt."
#error "(The moc has changed too much.)"
#endif

#ifndef Q_CONSTINIT
#define Q_CONSTINIT
#endif

// Gives Qt's meta-object system the tables and entry points for the three signals of CKelvaraDoc.
// A string table and an integer table feed staticMetaObject, which also points to
// qt_static_metacall for calls by index. Emitting a signal packs the argument's address into an
// array and passes it to QMetaObject::activate with the signal's local index. Those indices, 0 to
// 2, must agree in the integer table, the switch, the pointer lookup and the signal bodies, so
// they change together by running moc again on the header.
QT_BEGIN_MOC_NAMESPACE
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
namespace {
struct qt_meta_stringdata_CKelvaraDoc_t {
    // Holds an offset and a length for each of the eight strings, hence 16 entries. The char
    // arrays that follow have room for the terminating zero.
    uint offsetsAndSizes[16];
    char stringdata0[12];
    char stringdata1[21];
    char stringdata2[1];
    char stringdata3[7];
    char stringdata4[16];
    char stringdata5[9];
    char stringdata6[13];
    char stringdata7[6];
};
// Offsets count from the start of the struct, so the size of the offset array is added. For
// "title", 16 uints of 4 bytes give 64, and 64 + 79 = 143.
#define QT_MOC_LITERAL(ofs, len) \
    uint(sizeof(qt_meta_stringdata_CKelvaraDoc_t::offsetsAndSizes) + ofs), len 
Q_CONSTINIT static const qt_meta_stringdata_CKelvaraDoc_t qt_meta_stringdata_CKelvaraDoc = {
    {
        QT_MOC_LITERAL(0, 11),  // "CKelvaraDoc"
        QT_MOC_LITERAL(12, 20),  // "viewsUpdateRequested"
        QT_MOC_LITERAL(33, 0),  // ""
        QT_MOC_LITERAL(34, 6),  // "sender"
        QT_MOC_LITERAL(41, 15),  // "modifiedChanged"
        QT_MOC_LITERAL(57, 8),  // "modified"
        QT_MOC_LITERAL(66, 12),  // "titleChanged"
        QT_MOC_LITERAL(79, 5)   // "title"
    },
    "CKelvaraDoc",
    "viewsUpdateRequested",
    "",
    "sender",
    "modifiedChanged",
    "modified",
    "titleChanged",
    "title"
};
#undef QT_MOC_LITERAL
} // unnamed namespace

// Indices here count uints. The header takes 14, so the methods start at 14; three rows of six end
// at 32, where the first parameter block starts. Each block holds return type, argument type and
// argument name, which gives 32, 35 and 38. Names are indices into the string table.
Q_CONSTINIT static const uint qt_meta_data_CKelvaraDoc[] = {

 // content:
      10,       // revision
       0,       // classname
       0,    0, // classinfo
       3,   14, // methods
       0,    0, // properties
       0,    0, // enums/sets
       0,    0, // constructors
       0,       // flags
       3,       // signalCount

 // signals: name, argc, parameters, tag, flags, initial metatype offsets
       1,    1,   32,    2, 0x06,    1 /* Public */,
       4,    1,   35,    2, 0x06,    3 /* Public */,
       6,    1,   38,    2, 0x06,    5 /* Public */,

 // signals: parameters
    QMetaType::Void, QMetaType::QObjectStar,    3,
    QMetaType::Void, QMetaType::Bool,    5,
    QMetaType::Void, QMetaType::QString,    7,

       0        // eod
};

// The type list must keep its order: entry 0 is the class itself, then a return type and an
// argument type for each signal. That is why the method rows give 1, 3 and 5 as their initial
// metatype offsets.
Q_CONSTINIT const QMetaObject CKelvaraDoc::staticMetaObject = { {
    QMetaObject::SuperData::link<QObject::staticMetaObject>(),
    qt_meta_stringdata_CKelvaraDoc.offsetsAndSizes,
    qt_meta_data_CKelvaraDoc,
    qt_static_metacall,
    nullptr,
    qt_incomplete_metaTypeArray<qt_meta_stringdata_CKelvaraDoc_t,
        // Q_OBJECT / Q_GADGET
        QtPrivate::TypeAndForceComplete<CKelvaraDoc, std::true_type>,
        // method 'viewsUpdateRequested'
        QtPrivate::TypeAndForceComplete<void, std::false_type>,
        QtPrivate::TypeAndForceComplete<QObject *, std::false_type>,
        // method 'modifiedChanged'
        QtPrivate::TypeAndForceComplete<void, std::false_type>,
        QtPrivate::TypeAndForceComplete<bool, std::false_type>,
        // method 'titleChanged'
        QtPrivate::TypeAndForceComplete<void, std::false_type>,
        QtPrivate::TypeAndForceComplete<const QString &, std::false_type>
    >,
    nullptr
} };

void CKelvaraDoc::qt_static_metacall(QObject *_o, QMetaObject::Call _c, int _id, void **_a)
{
    if (_c == QMetaObject::InvokeMetaMethod) {
        // The cast is unchecked, so the object passed in must really be a CKelvaraDoc.
        auto *_t = static_cast<CKelvaraDoc *>(_o);
        (void)_t;
        switch (_id) {
        // Slot 0 of the array is kept for a return value, so the first argument is read through
        // slot 1.
        case 0: _t->viewsUpdateRequested((*reinterpret_cast< std::add_pointer_t<QObject*>>(_a[1]))); break;
        case 1: _t->modifiedChanged((*reinterpret_cast< std::add_pointer_t<bool>>(_a[1]))); break;
        case 2: _t->titleChanged((*reinterpret_cast< std::add_pointer_t<QString>>(_a[1]))); break;
        default: ;
        }
    } else if (_c == QMetaObject::IndexOfMethod) {
        // Turns a pointer to a signal into its local index, as connect needs for the function
        // pointer syntax. Without a match the result is left as the caller set it.
        int *result = reinterpret_cast<int *>(_a[0]);
        {
            using _t = void (CKelvaraDoc::*)(QObject * );
            if (_t _q_method = &CKelvaraDoc::viewsUpdateRequested; *reinterpret_cast<_t *>(_a[1]) == _q_method) {
                *result = 0;
                return;
            }
        }
        {
            using _t = void (CKelvaraDoc::*)(bool );
            if (_t _q_method = &CKelvaraDoc::modifiedChanged; *reinterpret_cast<_t *>(_a[1]) == _q_method) {
                *result = 1;
                return;
            }
        }
        {
            using _t = void (CKelvaraDoc::*)(const QString & );
            if (_t _q_method = &CKelvaraDoc::titleChanged; *reinterpret_cast<_t *>(_a[1]) == _q_method) {
                *result = 2;
                return;
            }
        }
    }
}

const QMetaObject *CKelvaraDoc::metaObject() const
{
    // A dynamic meta-object installed on this instance takes precedence over the static one.
    return QObject::d_ptr->metaObject ? QObject::d_ptr->dynamicMetaObject() : &staticMetaObject;
}

void *CKelvaraDoc::qt_metacast(const char *_clname)
{
    if (!_clname) return nullptr;
    if (!strcmp(_clname, qt_meta_stringdata_CKelvaraDoc.stringdata0))
        return static_cast<void*>(this);
    // The cast may shift the address to the CommandTarget base, so callers must use the returned
    // pointer and not reinterpret the original one.
    if (!strcmp(_clname, "klvr::CommandTarget"))
        return static_cast< klvr::CommandTarget*>(this);
    return QObject::qt_metacast(_clname);
}

int CKelvaraDoc::qt_metacall(QMetaObject::Call _c, int _id, void **_a)
{
    // The base class goes first and subtracts its own method count; a negative result means it has
    // already handled the call.
    _id = QObject::qt_metacall(_c, _id, _a);
    if (_id < 0)
        return _id;
    if (_c == QMetaObject::InvokeMetaMethod) {
        if (_id < 3)
            qt_static_metacall(this, _c, _id, _a);
        // Subtracting this class's three signals lets a subclass go on with its own numbering: 4
        // becomes 1, while 2 becomes -1, which reads as handled.
        _id -= 3;
    } else if (_c == QMetaObject::RegisterMethodArgumentMetaType) {
        if (_id < 3)
            *reinterpret_cast<QMetaType *>(_a[0]) = QMetaType();
        _id -= 3;
    }
    return _id;
}

// SIGNAL 0
void CKelvaraDoc::viewsUpdateRequested(QObject * _t1)
{
    // Slot 0 is null because the signal returns void. The argument is passed by address, which
    // stays valid while activate runs; queued connections copy the value.
    void *_a[] = { nullptr, const_cast<void*>(reinterpret_cast<const void*>(std::addressof(_t1))) };
    QMetaObject::activate(this, &staticMetaObject, 0, _a);
}

// SIGNAL 1
void CKelvaraDoc::modifiedChanged(bool _t1)
{
    void *_a[] = { nullptr, const_cast<void*>(reinterpret_cast<const void*>(std::addressof(_t1))) };
    QMetaObject::activate(this, &staticMetaObject, 1, _a);
}

// SIGNAL 2
void CKelvaraDoc::titleChanged(const QString & _t1)
{
    void *_a[] = { nullptr, const_cast<void*>(reinterpret_cast<const void*>(std::addressof(_t1))) };
    QMetaObject::activate(this, &staticMetaObject, 2, _a);
}
QT_WARNING_POP
QT_END_MOC_NAMESPACE
