<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>TSettingsDialog</name>
    <message>
        <source>Smooth DC</source>
        <translation>Gleichanteil glätten</translation>
    </message>
    <message>
        <source>Misc</source>
        <translation>Sonstiges</translation>
    </message>
    <message>
        <source>Selected channel number only</source>
        <translation>Nur gewählte Kanalzahl</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Del</source>
        <translation>Entf</translation>
    </message>
</context>
</TS>
