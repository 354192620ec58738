<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>klvr</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Nonfile</translation>
    </message>
</context>
</TS>
