<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>MainWindow</name>
    <message>
        <source>Del</source>
        <translation>Backspace</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Los</translation>
    </message>
    <message>
        <source>Levels</source>
        <translation>Pegel</translation>
    </message>
    <message>
        <source>WAV</source>
        <translation>WAVE</translation>
    </message>
    <message>
        <source>Processing priority</source>
        <translation>Prozesspriorität</translation>
    </message>
    <message>
        <source>Choose the directory of output files</source>
        <translation>Ausgabeordner wählen</translation>
    </message>
</context>
</TS>
