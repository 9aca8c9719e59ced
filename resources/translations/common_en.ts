<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>QObject</name>
    <message>
        <source>岁</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>月</source>
        <translation>M</translation>
    </message>
    <message>
        <source>天</source>
        <translation>D</translation>
    </message>
    <message>
        <source>未知设备</source>
        <translation>Unknown Device</translation>
    </message>
    <message>
        <source>测试时间</source>
        <translation>Test Time</translation>
    </message>
    <message>
        <source>测试编号</source>
        <translation>Test Number</translation>
    </message>
    <message>
        <source>受试者ID</source>
        <translation>Subject ID</translation>
    </message>
    <message>
        <source>姓名</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>性别</source>
        <translation>Gender</translation>
    </message>
    <message>
        <source>年龄</source>
        <translation>Age</translation>
    </message>
    <message>
        <source>出生日期</source>
        <translation>Birthday</translation>
    </message>
    <message>
        <source>测试设备</source>
        <translation>Test Device</translation>
    </message>
    <message>
        <source>设备序列号</source>
        <translation>Serial No.</translation>
    </message>
    <message>
        <source>测试医师</source>
        <translation>Testing Physician</translation>
    </message>
    <message>
        <source>听力测试工作站</source>
        <translation>Hearing Test Station</translation>
    </message>
</context>
</TS>
