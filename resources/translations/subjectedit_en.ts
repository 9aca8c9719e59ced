<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>NEditSubjectPage</name>
    <message>
        <source>ID：</source>
        <translation>ID:</translation>
    </message>
    <message>
        <source>远程查询</source>
        <translation>Remote query</translation>
    </message>
    <message>
        <source>姓氏：</source>
        <translation>Last Name:</translation>
    </message>
    <message>
        <source>名称：</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>性别：</source>
        <translation>Gender:</translation>
    </message>
    <message>
        <source>男</source>
        <translation>Male</translation>
    </message>
    <message>
        <source>女</source>
        <translation>Female</translation>
    </message>
    <message>
        <source>身份证：</source>
        <translation>ID Number:</translation>
    </message>
    <message>
        <source>年龄：</source>
        <translation>Age:</translation>
    </message>
    <message>
        <source>岁 </source>
        <translation>Year</translation>
    </message>
    <message>
        <source>月</source>
        <translation>Month</translation>
    </message>
    <message>
        <source>天</source>
        <translation>Day</translation>
    </message>
    <message>
        <source>生日：</source>
        <translation>Birthday:</translation>
    </message>
    <message>
        <source>电话：</source>
        <translation>Telephone:</translation>
    </message>
    <message>
        <source>地址：</source>
        <translation>Address:</translation>
    </message>
    <message>
        <source>过敏史：</source>
        <translation>Allergies:</translation>
    </message>
    <message>
        <source>备注：</source>
        <translation>Remark:</translation>
    </message>
    <message>
        <source>测试医师：</source>
        <translation>Testing Physician:</translation>
    </message>
    <message>
        <source>测试设备：</source>
        <translation>Test Device:</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>该受试者ID已存在</source>
        <translation>The subject ID already exists</translation>
    </message>
    <message>
        <source>受试者ID不能为空</source>
        <translation>Subject ID cannot be empty</translation>
    </message>
    <message>
        <source>受试者姓氏不能为空</source>
        <translation>Last name cannot be empty</translation>
    </message>
    <message>
        <source>受试者名称不能为空</source>
        <translation>Name cannot be empty</translation>
    </message>
    <message>
        <source>请选择生日</source>
        <translation>Please select the birthday</translation>
    </message>
    <message>
        <source>生日不能早于1900年1月1日</source>
        <translation>The birthday cannot be before 1 January 1900</translation>
    </message>
    <message>
        <source>生日不能晚于今天</source>
        <translation>The birthday cannot be after today</translation>
    </message>
</context>
</TS>
