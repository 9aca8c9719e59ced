<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>NSubjectMsg</name>
    <message>
        <source>受试者ID</source>
        <translation>Subject ID</translation>
    </message>
    <message>
        <source>姓名</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>身份证号</source>
        <translation>ID Number</translation>
    </message>
    <message>
        <source>手机号</source>
        <translation>Phone Number</translation>
    </message>
    <message>
        <source>远程查询</source>
        <translation>Remote Query</translation>
    </message>
    <message>
        <source>批量添加</source>
        <translation>Batch Add</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>批量删除</source>
        <translation>Batch Remove</translation>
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
        <source>过敏史</source>
        <translation>Allergies</translation>
    </message>
    <message>
        <source>测试次数</source>
        <translation>Times</translation>
    </message>
    <message>
        <source>最后一次测试时间</source>
        <translation>Last Test Time</translation>
    </message>
    <message>
        <source>操作</source>
        <translation>Operation</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>第一页</source>
        <translation>First</translation>
    </message>
    <message>
        <source>上一页</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>下一页</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>最后一页</source>
        <translation>Last</translation>
    </message>
    <message>
        <source>请输入</source>
        <translation>Enter</translation>
    </message>
    <message>
        <source>共 %1 条受试者信息</source>
        <translation>Total %1 pc subject information</translation>
    </message>
    <message>
        <source>共 %1 条搜索信息</source>
        <translation>Total %1 pc search information</translation>
    </message>
    <message>
        <source>, %1 条已选中</source>
        <translation>, %1 pc has been selected</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>删除受试者</source>
        <translation>Remove Subject</translation>
    </message>
    <message>
        <source>受试者</source>
        <translation>Subject</translation>
    </message>
    <message>
        <source>正在进行测试，请退出测试页面后再进行删除操作。</source>
        <translation>is in the testing, please exit the test page before delete operation.</translation>
    </message>
    <message>
        <source>删除受试者警告</source>
        <translation>Remove Subject Warning</translation>
    </message>
    <message>
        <source>添加受试者</source>
        <translation>Add Subject</translation>
    </message>
    <message>
        <source>批量导入受试者</source>
        <translation>Batch Import</translation>
    </message>
    <message>
        <source>选择显示项</source>
        <translation>Select Display Item</translation>
    </message>
</context>
<context>
    <name>NItemSubjectInfo</name>
    <message>
        <source>档案</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>姓名</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>开始测试</source>
        <translation>Start Test</translation>
    </message>
    <message>
        <source>匹配</source>
        <translation>Match</translation>
    </message>
    <message>
        <source>确认测试信息</source>
        <translation>Confirm test information</translation>
    </message>
</context>
<context>
    <name>NSubjectMsgDispSelect</name>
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
        <source>手机号</source>
        <translation>Phone number</translation>
    </message>
    <message>
        <source>身份证号</source>
        <translation>ID number</translation>
    </message>
    <message>
        <source>过敏史</source>
        <translation>Allergies</translation>
    </message>
    <message>
        <source>测试次数</source>
        <translation>Times</translation>
    </message>
    <message>
        <source>最后一次测试时间</source>
        <translation>Last Test Time</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
</TS>
