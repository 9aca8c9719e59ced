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
</TS>
