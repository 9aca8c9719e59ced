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
    <message>
        <source>未测试</source>
        <translation>None</translation>
    </message>
</context>
<context>
    <name>NOAERecvMsg</name>
    <message>
        <source>接收</source>
        <translation>Reception</translation>
    </message>
    <message>
        <source>序列号</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>当前机器时间：</source>
        <translation>Current Time:</translation>
    </message>
    <message>
        <source>修改时间</source>
        <translation>Modify Time</translation>
    </message>
    <message>
        <source>隐藏已匹配</source>
        <translation>Hide the Match</translation>
    </message>
    <message>
        <source>批量打印</source>
        <translation>Bulk Print</translation>
    </message>
    <message>
        <source>批量导出</source>
        <translation>Batch Export</translation>
    </message>
    <message>
        <source>批量删除</source>
        <translation>Batch Remove</translation>
    </message>
    <message>
        <source> 测试设备</source>
        <translation>Test Device</translation>
    </message>
    <message>
        <source>测试编号</source>
        <translation>Number</translation>
    </message>
    <message>
        <source>测试时间</source>
        <translation>Test Time</translation>
    </message>
    <message>
        <source>TE左</source>
        <translation>TE_L</translation>
    </message>
    <message>
        <source>TE右</source>
        <translation>TE_R</translation>
    </message>
    <message>
        <source>DP左</source>
        <translation>DP_L</translation>
    </message>
    <message>
        <source>DP右</source>
        <translation>DP_R</translation>
    </message>
    <message>
        <source>受试者信息</source>
        <translation>Subject Info</translation>
    </message>
    <message>
        <source>操作</source>
        <translation>Operation</translation>
    </message>
    <message>
        <source>同步超时</source>
        <translation>Synchronization Timeout</translation>
    </message>
    <message>
        <source>接收超时</source>
        <translation>Receive Timeout</translation>
    </message>
    <message>
        <source>接收完成</source>
        <translation>RXC</translation>
    </message>
    <message>
        <source>接收失败</source>
        <translation>Receive Failed</translation>
    </message>
    <message>
        <source>接收失败：%1</source>
        <translation>Receive Failed: %1</translation>
    </message>
    <message>
        <source>设备已断开，未接收到数据</source>
        <translation>The device was disconnected; nothing was received</translation>
    </message>
    <message>
        <source>设备无数据</source>
        <translation>No data on device</translation>
    </message>
    <message>
        <source>时间同步完成</source>
        <translation>Time Synchronization Complete</translation>
    </message>
    <message>
        <source>选择受试者</source>
        <translation>Select Subject</translation>
    </message>
    <message>
        <source>删除受试者匹配</source>
        <translation>Delete Subject Match</translation>
    </message>
    <message>
        <source>已匹配记录无法被删除</source>
        <translation>The matched record cannot be deleted</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Caution</translation>
    </message>
    <message>
        <source>删除缓存记录</source>
        <translation>Delete Cached Record</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>删除成功</source>
        <translation>Delete Successfully</translation>
    </message>
    <message>
        <source>(There are </source>
        <translation>(There are </translation>
    </message>
    <message>
        <source> piece matched record cannot be deleted)</source>
        <translation> piece matched record cannot be deleted)</translation>
    </message>
    <message>
        <source>修改设备时间</source>
        <translation>Modify Device Time</translation>
    </message>
    <message>
        <source>选择导出目录</source>
        <translation>Select Export Directory</translation>
    </message>
    <message>
        <source>导出选项</source>
        <translation>Export Option</translation>
    </message>
    <message>
        <source>导出报告</source>
        <translation>Export Report</translation>
    </message>
    <message>
        <source>记录时间无效，未接收的记录：</source>
        <translation>Records refused because their time is not valid: </translation>
    </message>
    <message>
        <source>测试编号已存在，未保存的记录：</source>
        <translation>Records not stored because their test number is stored already: </translation>
    </message>
    <message>
        <source>保存失败的记录：</source>
        <translation>Records that could not be stored: </translation>
    </message>
    <message>
        <source>受试者已被删除，记录未匹配。</source>
        <translation>The subject has been deleted; the record was not matched.</translation>
    </message>
    <message>
        <source>记录已被删除或已被更改，操作未完成。</source>
        <translation>The record has been deleted or changed meanwhile; nothing was done.</translation>
    </message>
    <message>
        <source>记录已不在列表中，未匹配。</source>
        <translation>The record is no longer listed; it was not matched.</translation>
    </message>
    <message>
        <source>记录已不在列表中，未取消匹配。</source>
        <translation>The record is no longer listed; the match was not cancelled.</translation>
    </message>
    <message>
        <source>记录未能删除：</source>
        <translation>The record could not be deleted: </translation>
    </message>
    <message>
        <source>以下记录未能删除：</source>
        <translation>These records could not be deleted: </translation>
    </message>
</context>
<context>
    <name>NItemOAERecvInfo</name>
    <message>
        <source>选择受试者</source>
        <translation>Select Subject</translation>
    </message>
    <message>
        <source>取消匹配</source>
        <translation>Cancel Match</translation>
    </message>
    <message>
        <source>上传</source>
        <translation>Upload</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>详情</source>
        <translation>Detail</translation>
    </message>
    <message>
        <source>未测试</source>
        <translation>None</translation>
    </message>
</context>
<context>
    <name>NOAETest</name>
    <message>
        <source>返回</source>
        <translation>Return</translation>
    </message>
    <message>
        <source>上传</source>
        <translation>Upload</translation>
    </message>
    <message>
        <source>预览</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>受试者信息</source>
        <translation>Subject Information</translation>
    </message>
    <message>
        <source>ID：</source>
        <translation>ID:</translation>
    </message>
    <message>
        <source>姓名：</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>性别：</source>
        <translation>Gender:</translation>
    </message>
    <message>
        <source>出生日期：</source>
        <translation>Birthday:</translation>
    </message>
    <message>
        <source>测试年龄：</source>
        <translation>Age:</translation>
    </message>
    <message>
        <source>联系方式：</source>
        <translation>Contact:</translation>
    </message>
    <message>
        <source>身份证号：</source>
        <translation>ID number:</translation>
    </message>
    <message>
        <source>地址：</source>
        <translation>Address:</translation>
    </message>
    <message>
        <source>过敏史：</source>
        <translation>Drug Allergy:</translation>
    </message>
    <message>
        <source>备注：</source>
        <translation>Remark:</translation>
    </message>
    <message>
        <source>测试信息</source>
        <translation>Test Information</translation>
    </message>
    <message>
        <source>测试医师：</source>
        <translation>Testing Physician:</translation>
    </message>
    <message>
        <source>测试记录</source>
        <translation> Test Record</translation>
    </message>
    <message>
        <source>测试设备</source>
        <translation>Test Device</translation>
    </message>
    <message>
        <source>测试编号</source>
        <translation>Test Number</translation>
    </message>
    <message>
        <source>测试日期</source>
        <translation>Test Date</translation>
    </message>
    <message>
        <source>测试医师:</source>
        <translation>Testing Physician:</translation>
    </message>
    <message>
        <source>左耳</source>
        <translation>   Left</translation>
    </message>
    <message>
        <source>右耳</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>导出报告</source>
        <translation>Export Report</translation>
    </message>
    <message>
        <source>左：[未测试]</source>
        <translation>Left:[None]</translation>
    </message>
    <message>
        <source>右：通过</source>
        <translation>Right:Pass</translation>
    </message>
    <message>
        <source>左：通过</source>
        <translation>Left:Pass</translation>
    </message>
    <message>
        <source>左：[通过]</source>
        <translation>Left:[Pass]</translation>
    </message>
    <message>
        <source>Frame</source>
        <translation>Frame</translation>
    </message>
</context>
</TS>
