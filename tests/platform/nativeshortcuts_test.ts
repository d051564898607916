<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>ShortcutForm</name>
    <message>
        <source>Meta+D</source>
        <translation>Meta+B</translation>
    </message>
    <message>
        <source>Del</source>
        <translation>Backspace</translation>
    </message>
</context>
</TS>
