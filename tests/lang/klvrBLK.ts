<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>klvr</name>
    <message>
        <source>Default</source>
        <translation>Blank</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation></translation>
    </message>
    <message>
        <source>Ready</source>
        <translation></translation>
    </message>
</context>
</TS>
