<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>NOAEGraph</name>
    <message>
        <source>未测试</source>
        <translation>None</translation>
    </message>
    <message>
        <source>测试结果:</source>
        <translation>Test Result:</translation>
    </message>
    <message>
        <source>测试日期:</source>
        <translation>Test Date:</translation>
    </message>
    <message>
        <source>频率</source>
        <translation>Freq</translation>
    </message>
    <message>
        <source>噪声</source>
        <translation>Noise</translation>
    </message>
    <message>
        <source>信噪比</source>
        <translation>SNR</translation>
    </message>
    <message>
        <source>信噪比(dB)</source>
        <translation>SNR(dB)</translation>
    </message>
    <message>
        <source>频率(Hz)</source>
        <translation>Freq(Hz)</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>通过</source>
        <translation>Pass</translation>
    </message>
    <message>
        <source>转诊</source>
        <translation>Reject</translation>
    </message>
</context>
</TS>
