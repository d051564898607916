<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="eo">
<context>
    <name>MainWindow</name>
    <message>
        <source>Parameters</source>
        <translation>Parametroj</translation>
    </message>
</context>
</TS>
