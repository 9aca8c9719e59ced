<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>NReportSubject</name>
    <message>
        <source>ID:</source>
        <translation>ID:</translation>
    </message>
    <message>
        <source>姓名:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>性别:</source>
        <translation>Gender:</translation>
    </message>
    <message>
        <source>测试年龄:</source>
        <translation>Age:</translation>
    </message>
    <message>
        <source>备注:</source>
        <translation>Remark:</translation>
    </message>
</context>
<context>
    <name>NReportInfoBase</name>
    <message>
        <source>测试日期:</source>
        <translation>Test Date:</translation>
    </message>
    <message>
        <source>打印日期:</source>
        <translation>Printing Date:</translation>
    </message>
    <message>
        <source>测试编号:</source>
        <translation>Test Number:</translation>
    </message>
    <message>
        <source>测试设备:</source>
        <translation>Test Device:</translation>
    </message>
    <message>
        <source>张三</source>
        <translation>San Zhang</translation>
    </message>
    <message>
        <source>John Doe</source>
        <translation>John Doe</translation>
    </message>
</context>
<context>
    <name>NAudiometerReportInfo</name>
    <message>
        <source>测试结果</source>
        <translation>Test Result</translation>
    </message>
</context>
<context>
    <name>NONIDReportInfo</name>
    <message>
        <source>测试结果</source>
        <translation>Test Result</translation>
    </message>
</context>
<context>
    <name>NReportHead</name>
    <message>
        <source>Frame</source>
        <translation>Frame</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>商标</source>
        <translation>Logo</translation>
    </message>
    <message>
        <source>图片</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>诊断结果</source>
        <translation>Diagnosis</translation>
    </message>
    <message>
        <source>图片无法转换为 PNG：%1</source>
        <translation>The picture could not be converted to PNG: %1</translation>
    </message>
    <message>
        <source>报告文件未能生成：%1</source>
        <translation>The report file could not be made: %1</translation>
    </message>
</context>
<context>
    <name>ReportOutputs</name>
    <message>
        <source>以下报告文件未能写入：</source>
        <translation>These report files could not be written:</translation>
    </message>
</context>
</TS>
