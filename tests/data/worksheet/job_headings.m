<html><body>
<p>[refNum] [customer]</p>
<table class="items">
<tr class="heading"><td>Item</td><td>Product</td><td>Width</td><td>Drop</td><td>Measure</td><td>Control</td><td>Fix Height</td><td>Fabric</td><td>Louvres</td></tr>
<!--[items]-->
</table>
<!--tots--><table class="totals">
<tr class="heading"><td>Total</td><td>Deposit</td><td>Balance</td><td>Ex VAT</td><td>VAT</td><td>Discount</td><!--[pricetot]--></tr>
</table><!--tote-->
</body></html>
