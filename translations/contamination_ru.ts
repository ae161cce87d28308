<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>LongRunMonitor</name>
    <message>
        <source>Calculating</source>
        <translation>Идёт расчёт</translation>
    </message>
    <message>
        <source>Phase %1 of 3, step %2</source>
        <translation>Фаза %1 из 3, шаг %2</translation>
    </message>
</context>
<context>
    <name>SeriesFullError</name>
    <message>
        <source>A chart holds at most %1 points per series; the run stopped there</source>
        <translation>График вмещает не более %1 точек в серии; расчёт остановлен на этом месте</translation>
    </message>
</context>
<context>
    <name>TChart</name>
    <message>
        <source>Step %1
Load %2</source>
        <translation>Шаг %1
Нагрузка %2</translation>
    </message>
</context>
</TS>
