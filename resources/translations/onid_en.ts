<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>NONIDCalculation</name>
    <message>
        <source>测试</source>
        <translation>Test </translation>
    </message>
</context>
<context>
    <name>NONIDTable</name>
    <message>
        <source>气导听阈已进行年龄性别修正</source>
        <translation>air thresholds corrected for age and sex</translation>
    </message>
    <message>
        <source>测试编号</source>
        <translation>Test Number</translation>
    </message>
    <message>
        <source>测试时间</source>
        <translation>Test Time</translation>
    </message>
    <message>
        <source>左</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>右</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>气导</source>
        <translation>Air</translation>
    </message>
    <message>
        <source>骨导</source>
        <translation>Bone</translation>
    </message>
</context>
</TS>
